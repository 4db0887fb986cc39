#version 330
in vec3 colour;
in vec2 uv;

uniform int textured;

out vec4 fragColor;

void main()
{
    // A 4 by 4 checker over the texture coordinates shows how faces are mapped.
    float check = 1.0;
    if (textured == 1)
        check = 0.8 + 0.2 * mod(floor(uv.x * 3.999) + floor(uv.y * 3.999), 2.0);
    fragColor = vec4(colour * check, 1.0);
}
