#version 440
// A soft shadow of a rounded rectangle: the shape's coverage blurred by a Gaussian.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;      // the effect's own size
    vec4 box;       // the casting shape: x, y, width, height within the effect, offset applied
    float corner;   // its corner radius
    float sigma;    // the Gaussian's deviation
    vec4 tint;      // the shadow's colour, not premultiplied
};

float roundedBox(vec2 p, vec2 halfSize, float r)
{
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float erfApprox(float x)
{
    float s = sign(x), a = abs(x);
    float t = 1.0 / (1.0 + 0.3275911 * a);
    float y = 1.0 - (((((1.061405429 * t - 1.453152027) * t) + 1.421413741) * t - 0.284496736) * t + 0.254829592) * t * exp(-a * a);
    return s * y;
}

void main()
{
    vec2 p = qt_TexCoord0 * size - (box.xy + box.zw * 0.5);
    float r = min(corner, min(box.z, box.w) * 0.5);
    float d = roundedBox(p, box.zw * 0.5, r);
    float coverage = sigma > 0.01 ? 0.5 - 0.5 * erfApprox(d / (sigma * 1.41421356)) : clamp(0.5 - d, 0.0, 1.0);
    float a = tint.a * coverage * qt_Opacity;
    fragColor = vec4(tint.rgb * a, a);
}
