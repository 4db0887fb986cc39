#version 330
// Blended by adding source x source colour: bright points stay bright, dim
// glow and nebula points only tint the black.
uniform sampler2D tex;

in vec4 colour;
out vec4 fragColour;

void main()
{
    float shape = texture(tex, gl_PointCoord).r;
    fragColour = vec4(colour.rgb * shape, shape);
}
