#version 330

// mode 0: the bound texture; 1: the vertex colours; 2: text, the texture's
// glyphs tinted by textColor.
uniform sampler2D sampler;
uniform int mode;
uniform vec3 textColor;

in vec4 color;
in vec2 texCoord;

out vec4 fragColor;

void main()
{
    if (mode == 1) {
        fragColor = color;
    } else if (mode == 2) {
        vec4 glyph = texture(sampler, texCoord);
        fragColor = vec4(textColor * glyph.rgb, glyph.a);
    } else {
        fragColor = texture(sampler, texCoord);
    }
}
