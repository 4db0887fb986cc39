#version 330
in vec4 shade;

out vec4 fragColor;

void main()
{
    fragColor = shade;
}
