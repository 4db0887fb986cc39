#version 330
// A unit's merged mesh: every vertex is a module mesh's vertex in its unit
// cell (w = 0) plus its module's grid cell, placed by the unit's model
// matrix. The render data gives the module's health (x) and two animation
// angles in radians that turn the vertex about its cell's centre, the same
// for every kind: y about the cell's z axis, z about its x axis (wheels roll,
// thrusters tilt, barrels spin).
in vec4 in_Position;
in vec3 in_Color;
in vec3 in_Norm;
in vec4 in_data;
in vec3 in_pos2;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;

out vec3 texCoord;
out vec3 normal;
out vec3 toEye;
out float health;

mat3 turnZ(float a)
{
    float c = cos(a), s = sin(a);
    return mat3(c, s, 0.0, -s, c, 0.0, 0.0, 0.0, 1.0);
}

mat3 turnX(float a)
{
    float c = cos(a), s = sin(a);
    return mat3(1.0, 0.0, 0.0, 0.0, c, s, 0.0, -s, c);
}

void main()
{
    mat3 turn = turnZ(in_data.y) * turnX(in_data.z);
    vec3 local = turn * (in_Position.xyz - vec3(0.5)) + vec3(0.5);
    vec4 world = modelMatrix * vec4(local + in_pos2, 1.0);
    vec3 eye = inverse(viewMatrix)[3].xyz;
    texCoord = in_Color;
    normal = mat3(modelMatrix) * (turn * in_Norm);
    toEye = eye - world.xyz;
    health = in_data.x;
    gl_Position = projectionMatrix * viewMatrix * world;
}
