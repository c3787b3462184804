#version 440
// A Gaussian blur of a layer; samples beyond the layer are transparent, so edges fade out.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;     // the layer in points
    float radius;  // the blur radius in points
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    if (radius < 0.05) {
        fragColor = texture(source, qt_TexCoord0) * qt_Opacity;
        return;
    }
    float sigma = radius * 0.5;
    vec2 stepUv = vec2(sigma * 0.6) / max(size, vec2(1.0));
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int j = -4; j <= 4; ++j) {
        for (int i = -4; i <= 4; ++i) {
            vec2 o = vec2(float(i), float(j));
            float w = exp(-dot(o, o) * 0.36 * 0.5 / 1.0);
            vec2 uv = qt_TexCoord0 + o * stepUv;
            vec4 s = (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) ? vec4(0.0) : texture(source, uv);
            sum += s * w;
            total += w;
        }
    }
    fragColor = sum / total * qt_Opacity;
}
