#version 440
// The glass's shadow around its outline, in the rectangle grown by `reach` on every side; the
// inside of the outline is left clear so the glass body is not darkened.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;   // the grown rectangle
    vec4 place;
    vec4 bg;
    vec4 blue;
    vec4 teal;
    vec4 shape;
    float reach; // how far the rectangle reaches beyond the outline
};

float roundedBox(vec2 p, vec2 halfSize, float r)
{
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main()
{
    vec2 inner = max(size - 2.0 * reach, vec2(0.0));
    vec2 p = qt_TexCoord0 * size - size * 0.5;
    float r = min(shape.x, min(inner.x, inner.y) * 0.5);
    float px = max(shape.y, 0.25);
    float outside = roundedBox(p, inner * 0.5, r);
    // Cast downward and softened over the reach.
    float dropped = roundedBox(p - vec2(0.0, reach * 0.16), inner * 0.5, r);
    float fall = exp(-max(dropped, 0.0) * 3.2 / reach) * smoothstep(0.0, 1.0, 1.0 - max(dropped, 0.0) / reach);
    float strength = bg.w > 0.5 ? 0.42 : 0.12;
    float a = strength * fall * clamp(outside / px, 0.0, 1.0) * qt_Opacity;
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
