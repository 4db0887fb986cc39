#version 330
in float height;

out vec4 fragColor;

void main()
{
    float heat = clamp(height, 0.0, 1.0);
    fragColor = vec4(mix(vec3(1.0, 0.3, 0.0), vec3(0.4, 0.7, 1.0), heat), 0.6);
}
