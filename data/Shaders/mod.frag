#version 330
// A design's module, lit by the shared module light ("mod.light.frag").
// Whatever this program draws is whole (a design, a shell, a mined module
// shrinking away): it is lit at full health, whatever "dmg" (0 or 1) the
// caller sets.
in vec3 texCoord;
in vec3 normal;
in vec3 toEye;

uniform float alpha;
uniform float dmg;

out vec4 fragColor;

vec4 shadeModule(vec3 texCoord, vec3 normal, vec3 toEye, float health, float alpha);

void main()
{
    fragColor = shadeModule(texCoord, normal, toEye, max(dmg, 1.0), alpha);
}
