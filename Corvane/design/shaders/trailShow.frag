#version 440
// The trail graph on screen: the light of the state in the tint, over the tint's blue.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    vec4 u[64];
};
layout(binding = 2) uniform sampler2D spread;

void main()
{
    vec4 s = texture(spread, uv);
    vec4 tint = u[42];
    fragColor = vec4(s.r, s.g * tint.g, tint.b, 1.0);
}
