#version 440
// A single-pass fill: what a microphone hears, as vertical strands over a deep ground. Each
// strand's reach follows a slow swell and a quicker ripple scaled by the level, quieter towards
// both ends; strands that reach far turn the hot colour. The time wraps every period. Drawn
// inside a rounded rectangle of corner radius 14, transparent outside it.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 bounds;  // x, y, width, height of the reduced rectangle
    vec4 clock;   // time, px, k, pad
    vec4 v0;      // the ground colour
    vec4 v1;      // a strand's colour
    vec4 v2;      // a strand's colour where it reaches far
    vec4 v3;      // x: strands per 100 points of width
    vec4 v4;      // x: the level heard, 0 to 1 (0.2 is a speaking voice)
    vec4 v5;      // x: how much the strands glow into the ground, 0 to 1
};

void main()
{
    vec2 size = bounds.zw / max(clock.z, 0.0001);  // the fill's own points
    vec2 p = qt_TexCoord0 * size;
    // Seconds within the 8-second period: the swell turns twice and the ripple six times in it.
    float t = clock.x * 1.5707963;
    float count = max(1.0, floor(size.x * v3.x / 100.0));
    float pitch = size.x / count;
    float index = floor(p.x / pitch);
    float x0 = (index + 0.5) / count;
    float envelope = sin(3.14159265 * x0);
    float swell = 0.55 + 0.45 * sin(index * 0.23 + t);
    float ripple = 0.6 + 0.4 * sin(index * 0.71 - t * 3.0);
    float reach = min(1.0, v4.x * 4.5) * envelope * swell * ripple;
    float half_height = 2.0 + (size.y - 16.0) * reach * 0.5;
    // Distance from the strand's rounded outline, in points.
    float dx = abs(p.x - (index + 0.5) * pitch) - 1.5;
    float dy = abs(p.y - size.y * 0.5) - (half_height - 1.5);
    float outside = length(max(vec2(dx, dy), 0.0)) + min(max(dx, dy), 0.0) - 1.5;
    float body = clamp(0.5 - outside, 0.0, 1.0);
    float glow = v5.x * reach * exp(-max(outside, 0.0) / 6.0) * 0.35;
    vec3 strand = mix(v1.rgb, v2.rgb, smoothstep(0.35, 0.55, reach));
    float shown = 0.45 + 0.55 * min(1.0, reach * 2.0);
    vec3 colour = mix(v0.rgb, strand, clamp(body * shown + glow, 0.0, 1.0));
    vec2 corner = abs(p - size * 0.5) - (size * 0.5 - 14.0);
    float edge = length(max(corner, 0.0)) + min(max(corner.x, corner.y), 0.0) - 14.0;
    float inside = clamp(0.5 - edge, 0.0, 1.0);
    fragColor = vec4(colour, 1.0) * inside * qt_Opacity;
}
