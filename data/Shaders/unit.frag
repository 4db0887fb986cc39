#version 330
// A unit's merged mesh, lit by the shared module light ("unit.light.frag"),
// each module shaded by its own health.
in vec3 texCoord;
in vec3 normal;
in vec3 toEye;
in float health;

out vec4 fragColor;

vec4 shadeModule(vec3 texCoord, vec3 normal, vec3 toEye, float health, float alpha);

void main()
{
    fragColor = shadeModule(texCoord, normal, toEye, health, 1.0);
}
