#version 330
// Single cube maps hold type 0's look; the other types tint it with their
// own colour so that every type still reads apart.
in vec4 cubeCoord;
in vec3 worldPos;

uniform samplerCube tex;
uniform samplerCube phys;
uniform samplerCube nmap;
uniform samplerCube diffuse;

out vec4 fragColor;

const vec3 kTint[5] = vec3[5](vec3(1.0), vec3(1.65, 1.2, 0.3), vec3(0.55, 1.05, 0.6),
                              vec3(0.48, 0.53, 0.63), vec3(1.2, 0.6, 0.42));

void main()
{
    vec3 n = normalize(cross(dFdx(worldPos), dFdy(worldPos)));
    int type = int(clamp(floor(cubeCoord.w + 0.5), 0.0, 4.0));
    vec3 albedo = texture(tex, cubeCoord.xyz).rgb * kTint[type];
    vec3 bump = texture(nmap, cubeCoord.xyz).rgb * 2.0 - 1.0;
    vec3 a = abs(n);
    float face = a.y > 0.5 ? (n.y > 0.0 ? 1.0 : 0.45) : (a.x > 0.5 ? 0.78 : 0.66);
    vec3 sun = normalize(vec3(0.4, 1.0, 0.25));
    float bevel = mix(0.7, 1.0, clamp(bump.z, 0.0, 1.0));
    vec3 light = vec3(0.25) + 0.55 * max(dot(n, sun), 0.0) + 0.35 * texture(diffuse, n).rgb;
    fragColor = vec4(albedo * light * face * bevel, 1.0);
}
