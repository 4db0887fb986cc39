#version 330

uniform sampler2D sampler;

in vec2 texCoord;

out vec4 fragColor;

void main()
{
    fragColor = texture(sampler, texCoord);
}
