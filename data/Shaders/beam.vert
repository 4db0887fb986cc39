#version 330
// The ion beam: two crossed quads along the model's y axis.
in vec3 in_Position;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;

// -1 at one edge of a quad, 1 at the other; the fragment takes its size.
out float side;

void main()
{
    side = (in_Position.x + in_Position.z) * 2.0;
    gl_Position = projectionMatrix * viewMatrix * modelMatrix * vec4(in_Position * vec3(0.5, 1.0, 0.5), 1.0);
}
