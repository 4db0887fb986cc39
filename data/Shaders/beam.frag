#version 330
in float side;

uniform vec4 color;

out vec4 fragColor;

void main()
{
    fragColor = vec4(color.rgb, color.a * (1.0 - abs(side)));
}
