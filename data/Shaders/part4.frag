#version 330
in float phase;

uniform sampler2D point;
uniform vec4 color;

out vec4 fragColor;

void main()
{
    float a = texture(point, gl_PointCoord).a;
    fragColor = vec4(color.rgb, color.a * max(a, 0.35) * (1.0 - phase * 0.5));
}
