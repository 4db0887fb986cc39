#version 330
// A design's module, lit by the shared module light ("mod.light.frag").
in vec3 texCoord;
in vec3 normal;
in vec3 toEye;

uniform float alpha;
uniform float dmg;

out vec4 fragColor;

vec4 shadeModule(vec3 texCoord, vec3 normal, vec3 toEye, float health, float alpha);

void main()
{
    fragColor = shadeModule(texCoord, normal, toEye, dmg, alpha);
}
