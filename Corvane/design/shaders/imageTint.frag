#version 440
// A single-pass fill over the effect's image: the image mixed toward a tint.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 bounds;  // x, y, width, height of the reduced rectangle
    vec4 clock;   // time, px, k, pad
    vec4 v0;      // the tint
    vec4 v1;      // x: how far toward the tint
};
layout(binding = 1) uniform sampler2D image;

void main()
{
    vec4 picture = texture(image, qt_TexCoord0);
    fragColor = vec4(mix(picture.rgb, v0.rgb, v1.x), 1.0) * qt_Opacity;
}
