#version 330

// The studio's floor plate: one textured cell quad.
in vec3 in_Position;
in vec2 in_Tex;

uniform mat4 projMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;

out vec2 texCoord;

void main()
{
    texCoord = in_Tex;
    gl_Position = projMatrix * viewMatrix * modelMatrix * vec4(in_Position, 1.0);
}
