#version 330

// Lines and plates in world space in their vertex colours (order paths,
// the studio's arrow and mirror planes); an RGB colour is opaque.
in vec3 in_Position;
in vec4 in_Color;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;

out vec4 color;

void main()
{
    color = in_Color;
    gl_Position = projectionMatrix * viewMatrix * vec4(in_Position, 1.0);
}
