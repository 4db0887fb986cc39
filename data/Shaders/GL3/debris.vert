#version 330
// The terrain mesh for OpenGL 3: as the GL4 program, with single cube maps.
in vec3 in_Position;
in vec4 in_Color;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;

out vec4 cubeCoord;
out vec3 worldPos;

void main()
{
    cubeCoord = in_Color;
    worldPos = in_Position;
    gl_Position = projectionMatrix * viewMatrix * vec4(in_Position, 1.0);
}
