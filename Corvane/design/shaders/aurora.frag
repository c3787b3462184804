#version 440
// A single-pass fill: slow bands of the two given colours drifting over the body colour.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 bounds;  // x, y, width, height of the reduced rectangle
    vec4 clock;   // time, px, k, pad
    vec4 at;      // the pointer: x, y, inside, pressed
    vec4 v0;      // body colour
    vec4 v1;      // first band colour
    vec4 v2;      // second band colour
    vec4 v3;      // x: band strength
};

void main()
{
    vec2 p = qt_TexCoord0 * bounds.zw;
    float t = clock.x * 6.2831853;
    float wave1 = 0.5 + 0.5 * sin(p.x * 0.012 + t + sin(p.y * 0.02 + t * 0.5));
    float wave2 = 0.5 + 0.5 * sin(p.y * 0.018 - t + cos(p.x * 0.01 - t));
    vec3 colour = mix(v0.rgb, v1.rgb, wave1 * v3.x);
    colour = mix(colour, v2.rgb, wave2 * v3.x * 0.6);
    float glow = at.z > 0.5 ? exp(-distance(p, at.xy * clock.z) / 60.0) * 0.35 : 0.0;
    colour += v1.rgb * glow;
    fragColor = vec4(colour, 1.0) * qt_Opacity;
}
