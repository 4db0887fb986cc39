#version 330
// The laser beam: two world points drawn as a line.
in vec3 in_Position;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;

void main()
{
    gl_Position = projectionMatrix * viewMatrix * vec4(in_Position, 1.0);
}
