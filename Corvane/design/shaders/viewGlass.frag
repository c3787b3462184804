#version 440
// The glass body: the window light's base colour lit by its blue and teal glows where the
// surface sits in the window, within the outline, with a hairline edge.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;   // the shape's bounding rectangle
    vec4 place;  // twice the surface's offset in the window light, then the light's size
    vec4 bg;     // body colour; w is 1 in the dark appearance
    vec4 blue;   // glow colour; w is its radius
    vec4 teal;   // glow colour; w is its radius
    vec4 shape;  // corner radius (10000 for a capsule), one device pixel, the glows' opacities
};

float roundedBox(vec2 p, vec2 halfSize, float r)
{
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float glow(vec2 at, vec2 centre, float radius)
{
    float d = length(at - centre) / max(radius, 1.0);
    return exp(-d * d * 2.2);
}

void main()
{
    vec2 local = qt_TexCoord0 * size;
    vec2 inWindow = place.xy * 0.5 + local;
    vec2 window = max(place.zw, vec2(1.0));
    float lit = bg.w > 0.5 ? 0.30 : 0.16;
    vec3 body = bg.rgb
        + blue.rgb * glow(inWindow, vec2(window.x * 0.12, 0.0), blue.w) * shape.z * lit
        + teal.rgb * glow(inWindow, vec2(window.x * 0.92, window.y), teal.w) * shape.w * lit;
    float px = max(shape.y, 0.25);
    float r = min(shape.x, min(size.x, size.y) * 0.5);
    float d = roundedBox(local - size * 0.5, size * 0.5, r);
    float coverage = clamp(0.5 - d / px, 0.0, 1.0);
    // A hairline just inside the edge, brighter at the top.
    float edge = clamp(1.0 - abs(d + px) / px, 0.0, 1.0);
    float top = 1.0 - qt_TexCoord0.y;
    vec3 line = bg.w > 0.5 ? vec3(1.0) : vec3(0.0);
    float lineAlpha = (bg.w > 0.5 ? 0.10 + 0.10 * top : 0.07) * edge;
    float alpha = shape.z > 0.0 ? (bg.w > 0.5 ? 0.78 : 0.82) : 1.0;
    vec3 colour = mix(body, line, lineAlpha);
    float a = alpha * coverage * qt_Opacity;
    fragColor = vec4(colour * a, a);
}
