#version 440
// The glass in one pass over the rectangle grown by `reach` on every side: the body (the window
// light's base colour lit by its blue and teal glows where the surface sits in the window, within
// the outline, with a hairline edge) over its shadow, which falls around the outline and is left
// clear inside it so the body is not darkened.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;   // the grown rectangle
    vec4 place;  // twice the surface's offset in the window light, then the light's size
    vec4 bg;     // body colour; w is 1 in the dark appearance
    vec4 blue;   // glow colour; w is its radius
    vec4 teal;   // glow colour; w is its radius
    vec4 shape;  // corner radius (10000 for a capsule), one device pixel, the glows' opacities
    float reach; // how far the rectangle reaches beyond the outline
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
    vec2 inner = max(size - 2.0 * reach, vec2(0.0));
    vec2 local = qt_TexCoord0 * size - reach;  // within the outline's rectangle
    vec2 centred = local - inner * 0.5;
    float r = min(shape.x, min(inner.x, inner.y) * 0.5);
    float px = max(shape.y, 0.25);
    float d = roundedBox(centred, inner * 0.5, r);

    // The shadow, cast downward and softened over the reach.
    float dropped = max(roundedBox(centred - vec2(0.0, reach * 0.16), inner * 0.5, r), 0.0);
    float fall = exp(-dropped * 3.2 / reach) * smoothstep(0.0, 1.0, 1.0 - dropped / reach);
    float strength = bg.w > 0.5 ? 0.42 : 0.12;
    float shadow = strength * fall * clamp(d / px, 0.0, 1.0) * qt_Opacity;

    float coverage = clamp(0.5 - d / px, 0.0, 1.0);
    // The body is drawn within the outline's rectangle only, its edge's outer half pixel too.
    bool within = all(greaterThanEqual(local, vec2(0.0))) && all(lessThan(local, inner));
    if (coverage <= 0.0 || !within) {
        fragColor = vec4(0.0, 0.0, 0.0, shadow);
        return;
    }
    vec2 inWindow = place.xy * 0.5 + local;
    vec2 window = max(place.zw, vec2(1.0));
    float lit = bg.w > 0.5 ? 0.30 : 0.16;
    vec3 body = bg.rgb
        + blue.rgb * glow(inWindow, vec2(window.x * 0.12, 0.0), blue.w) * shape.z * lit
        + teal.rgb * glow(inWindow, vec2(window.x * 0.92, window.y), teal.w) * shape.w * lit;
    // A hairline just inside the edge, brighter at the top.
    float edge = clamp(1.0 - abs(d + px) / px, 0.0, 1.0);
    float top = 1.0 - local.y / max(inner.y, 1.0);
    vec3 line = bg.w > 0.5 ? vec3(1.0) : vec3(0.0);
    float lineAlpha = (bg.w > 0.5 ? 0.10 + 0.10 * top : 0.07) * edge;
    float alpha = shape.z > 0.0 ? (bg.w > 0.5 ? 0.78 : 0.82) : 1.0;
    vec3 colour = mix(body, line, lineAlpha);
    float a = alpha * coverage * qt_Opacity;
    // The body drawn over the shadow.
    fragColor = vec4(colour * a, a) + vec4(0.0, 0.0, 0.0, shadow) * (1.0 - a);
}
