#version 330
// Modules of a design drawn on their own (studio, icons, previews).
// in_Color holds the texture u, v and the layer of the module arrays.
in vec3 in_Position;
in vec3 in_Color;
in vec3 in_Norm;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;

out vec3 texCoord;
out vec3 normal;
out vec3 toEye;

void main()
{
    vec4 world = modelMatrix * vec4(in_Position, 1.0);
    vec3 eye = inverse(viewMatrix)[3].xyz;
    texCoord = in_Color;
    normal = mat3(modelMatrix) * in_Norm;
    toEye = eye - world.xyz;
    gl_Position = projectionMatrix * viewMatrix * world;
}
