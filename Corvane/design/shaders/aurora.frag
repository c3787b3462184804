#version 440
// A single-pass fill: slow bands of the two given colours drifting over the body colour, lit
// where the pointer is and, fading over the given seconds, where it has been.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 bounds;  // x, y, width, height of the reduced rectangle
    vec4 clock;   // time, px, k, pad
    vec4 at;      // the pointer: x, y, inside, pressed
    // The trail, newest first, four marks to a matrix: columns of (x, y, age, 0).
    mat4 trail0;
    mat4 trail1;
    mat4 trail2;
    mat4 trail3;
    mat4 trail4;
    mat4 trail5;
    mat4 trail6;
    mat4 trail7;
    vec4 v0;      // body colour
    vec4 v1;      // first band colour
    vec4 v2;      // second band colour
    vec4 v3;      // x: band strength, y: seconds the trail takes to fade (0: no trail)
};

vec4 mark(int i)
{
    int block = i / 4;
    mat4 m = block == 0 ? trail0 : block == 1 ? trail1 : block == 2 ? trail2 : block == 3 ? trail3
           : block == 4 ? trail4 : block == 5 ? trail5 : block == 6 ? trail6 : trail7;
    return m[i - block * 4];
}

void main()
{
    vec2 p = qt_TexCoord0 * bounds.zw;
    float t = clock.x * 6.2831853;
    float wave1 = 0.5 + 0.5 * sin(p.x * 0.012 + t + sin(p.y * 0.02 + t * 0.5));
    float wave2 = 0.5 + 0.5 * sin(p.y * 0.018 - t + cos(p.x * 0.01 - t));
    vec3 colour = mix(v0.rgb, v1.rgb, wave1 * v3.x);
    colour = mix(colour, v2.rgb, wave2 * v3.x * 0.6);
    float glow = at.z > 0.5 ? exp(-distance(p, at.xy * clock.z) / 60.0) * 0.35 : 0.0;
    // Trail positions are in the fill's own points; the pixel position is the reduced one.
    float wake = 0.0;
    for (int i = 0; i < 32 && v3.y > 0.0; ++i) {
        vec4 m = mark(i);
        if (m.z >= 100000.0)
            break;  // marks come newest first: the first empty slot ends them
        float fresh = v3.y > 0.0 ? clamp(1.0 - m.z / v3.y, 0.0, 1.0) : 0.0;
        wake = max(wake, fresh * exp(-distance(p, m.xy * clock.z) / (8.0 * clock.z)));
    }
    colour += v1.rgb * glow + vec3(0.6) * wake;
    fragColor = vec4(min(colour, vec3(1.0)), 1.0) * qt_Opacity;
}
