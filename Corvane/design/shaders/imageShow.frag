#version 440
// The image graph on screen: the pass's red and blue, and in green the image's width over 100
// (slot 1), so that a look at one pixel tells whether the image and its size arrived.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    vec4 u[64];
};
layout(binding = 1) uniform sampler2D read;

void main()
{
    vec4 s = texture(read, uv);
    fragColor = vec4(s.r, u[1].z / 100.0, s.b, 1.0);
}
