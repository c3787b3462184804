#version 440
// The trail graph's second pass: the state at a quarter of its size, with where across it lies.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    vec4 u[64];
};
layout(binding = 1) uniform sampler2D state;

void main()
{
    fragColor = vec4(texture(state, uv).r, uv.x, 0.0, 1.0);
}
