#version 330

// Lines in world space in their vertex colours (order paths).
in vec3 in_Position;
in vec3 in_Color;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;

out vec3 color;

void main()
{
    color = in_Color;
    gl_Position = projectionMatrix * viewMatrix * vec4(in_Position, 1.0);
}
