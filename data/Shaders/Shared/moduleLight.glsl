#version 330
// How a module is lit and coloured, shared by the programs "mod" (a design
// drawn module by module) and "unit" (a unit's merged mesh), so that a unit in
// battle looks like its design in the studio. The build copies this file into
// the shader folder once for each program, as "mod.light.frag" and
// "unit.light.frag".
//
// Albedo and physical layers from the module arrays; the physical layer's
// blue channel marks paint in the player's colours (1 first, 0.5 second);
// armour plates are washed in the second colour.
// Light: the star backdrop's diffuse cube map, a fixed key light so that a
// design reads even against an empty sky, and the star cube map reflected by
// glossy metal. Damage darkens: health 1 is full light, 0 a third of it.

uniform sampler2DArray alb;
uniform sampler2DArray phys;
uniform samplerCube diffuse;
uniform samplerCube spec;
uniform vec3 pcol1;
uniform vec3 pcol2;

vec4 shadeModule(vec3 texCoord, vec3 normal, vec3 toEye, float health, float alpha)
{
    vec3 n = dot(normal, normal) > 0.0 ? normalize(normal) : vec3(0.0, 1.0, 0.0);
    vec3 v = normalize(toEye);
    vec3 albedo = texture(alb, texCoord).rgb;
    vec3 prop = texture(phys, texCoord).rgb;
    float metal = prop.r;
    float gloss = prop.g;

    float first = clamp(prop.b * 2.0 - 1.0, 0.0, 1.0);
    float second = clamp(1.0 - abs(prop.b - 0.5) * 4.0, 0.0, 1.0);
    // Armour plates (layers 5 and 11) carry no paint mask: they take the
    // second colour as a wash over the steel, so heavy blocks read apart.
    int layer = int(texCoord.z + 0.5);
    if (layer == 5 || layer == 11)
        second = max(second, 0.55);
    vec3 paint = albedo * 0.35 + 0.65;
    albedo = mix(albedo, paint * pcol1, first);
    albedo = mix(albedo, paint * pcol2, second);

    vec3 key = normalize(vec3(0.45, 1.0, 0.3));
    vec3 sky = texture(diffuse, n).rgb;
    vec3 light = vec3(0.22) + 0.55 * max(dot(n, key), 0.0) + 0.45 * sky;

    vec3 r = reflect(-v, n);
    vec3 shine = texture(spec, r).rgb * mix(0.04, 0.6, metal) * gloss;
    vec3 highlight = vec3(pow(max(dot(r, key), 0.0), 8.0 + 56.0 * gloss)) * (0.15 + 0.5 * gloss);

    vec3 colour = albedo * mix(light, light * 0.6, metal) + shine + highlight;
    return vec4(colour * mix(0.35, 1.0, clamp(health, 0.0, 1.0)), alpha);
}
