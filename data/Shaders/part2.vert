#version 330
// A burst: each shard flies out along its velocity (attribute 4) and fades
// over 100 frames.
in vec3 in_Position;
in vec3 in_Color;
in vec3 in_data;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;
uniform int time;

out vec4 shade;

void main()
{
    float t = float(time);
    vec3 p = in_Position - vec3(0.5) + in_data * t * 0.1;
    shade = vec4(in_Color, clamp(1.0 - t / 100.0, 0.0, 1.0));
    gl_Position = projectionMatrix * viewMatrix * modelMatrix * vec4(p, 1.0);
}
