#version 330
// Modules drawn as flat heat colours, one scalar per module ("dmg").
in vec3 in_Position;
in vec3 in_Norm;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;

out vec3 normal;

void main()
{
    normal = mat3(modelMatrix) * in_Norm;
    gl_Position = projectionMatrix * viewMatrix * modelMatrix * vec4(in_Position, 1.0);
}
