#version 330
// The thruster's exhaust: its own mesh stretched below the nozzle.
in vec3 in_Position;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;

out float height;

void main()
{
    height = in_Position.y;
    gl_Position = projectionMatrix * viewMatrix * modelMatrix * vec4(in_Position, 1.0);
}
