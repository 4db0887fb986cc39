#version 330
// A flame jet: each flake runs from "src" along its direction (xyz) on its
// own delay (w), widening and cooling.
in vec4 in_Position;
in vec3 in_Color;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform vec3 src;
uniform int time;

out vec4 shade;

void main()
{
    float t = clamp((float(time) - in_Position.w) / 25.0, 0.0, 1.0);
    vec3 spread = (in_Color - vec3(0.33)) * 0.3;
    vec3 p = src + in_Position.xyz * 25.0 * t + spread * (0.3 + t);
    shade = vec4(mix(vec3(1.0, 0.9, 0.2), vec3(1.0, 0.1, 0.0), t), 1.0 - t);
    gl_Position = projectionMatrix * viewMatrix * vec4(p, 1.0);
}
