#version 330
// Blended by adding source x source colour: bright points stay bright, dim
// glow and nebula points only tint the black.
uniform sampler2D tex;

in vec4 colour;
in float pointSize;
out vec4 fragColour;

void main()
{
    // A point of a pixel or two is solid wherever it falls on the pixel
    // grid; from four pixels up it takes the sprite's round shape.
    float sprite = texture(tex, gl_PointCoord).r;
    float shape = mix(1.0, sprite, clamp((pointSize - 2.0) / 2.0, 0.0, 1.0));
    fragColour = vec4(colour.rgb * shape, shape);
}
