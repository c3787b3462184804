#version 440
// The image graph's pass: the effect's image (texture 0, its first row on top) at the pass's size.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    vec4 u[64];
};
layout(binding = 0) uniform sampler2D image;

void main()
{
    fragColor = texture(image, vec2(uv.x, 1.0 - uv.y));
}
