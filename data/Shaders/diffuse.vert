#version 330
// One face of the diffuse-light cube map: a quad over the view whose corners
// carry the cube-map directions.
in vec3 in_Position;
in vec3 in_Tex;

out vec3 direction;

void main()
{
    direction = in_Tex;
    gl_Position = vec4(in_Position, 1.0);
}
