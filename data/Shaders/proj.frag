#version 330
in vec2 place;

uniform vec3 color;

out vec4 fragColor;

void main()
{
    float glow = clamp(1.0 - length(place), 0.0, 1.0);
    fragColor = vec4(color + vec3(glow * 0.5), glow);
}
