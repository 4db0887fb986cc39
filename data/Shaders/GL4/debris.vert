#version 400
// The terrain mesh. in_Color is the vertex on its sector's bounding cube
// (centred on the sector) with the block type in w: the cube-map direction
// and layer of the terrain textures.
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
