#version 330

// Flat pieces in their own pixel space: widgets, text and overlays.
uniform mat4 projMatrix;
uniform mat4 modelMatrix;

in vec3 in_Position;
in vec4 in_Color;
in vec2 in_Tex;

out vec4 color;
out vec2 texCoord;

void main()
{
    gl_Position = projMatrix * modelMatrix * vec4(in_Position, 1.0);
    color = in_Color;
    texCoord = in_Tex;
}
