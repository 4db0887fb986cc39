#version 330
// Bolts and module glows: the beam square, its colour attribute the place
// on the square (-1..1), faded toward the edges.
in vec3 in_Position;
in vec3 in_Color;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;

out vec2 place;

void main()
{
    place = in_Color.xy;
    gl_Position = projectionMatrix * viewMatrix * modelMatrix * vec4(in_Position, 1.0);
}
