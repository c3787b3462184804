#version 440
// The state of the trail graph: every step adds a little light where the pointer is (or the
// left half while no pointer is in the fill) and lets the rest fade.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    vec4 u[64];
};
layout(binding = 1) uniform sampler2D previous;

void main()
{
    vec4 before = texture(previous, uv);
    vec2 size = u[0].xy;
    vec2 at = vec2(uv.x, 1.0 - uv.y) * size;
    vec4 touch = u[4];
    float gain = u[41].x;
    float fade = u[41].y;
    float lit = touch.z > 0.5 ? step(distance(at, touch.xy), size.y * 0.25) : step(uv.x, 0.5);
    fragColor = vec4(min(before.r * fade + gain * lit, 1.0), 0.0, 0.0, 1.0);
}
