#version 400
// Block colour, gloss and bevel from cube-map arrays (a layer of six faces
// per block type 0..4), lit by a fixed sun, the sky's diffuse light and a
// shade per face direction so that tops, sides and undersides read apart.
in vec4 cubeCoord;
in vec3 worldPos;

uniform samplerCubeArray tex;
uniform samplerCubeArray phys;
uniform samplerCubeArray nmap;
uniform samplerCube diffuse;
uniform samplerCube stars;
uniform mat4 viewMatrix;

out vec4 fragColor;

void main()
{
    vec3 n = normalize(cross(dFdx(worldPos), dFdy(worldPos)));
    float layer = clamp(floor(cubeCoord.w + 0.5), 0.0, 4.0);
    vec4 at = vec4(cubeCoord.xyz, layer);
    vec3 albedo = texture(tex, at).rgb;
    vec3 prop = texture(phys, at).rgb;
    vec3 bump = texture(nmap, at).rgb * 2.0 - 1.0;

    // Up-facing brightest, sides by axis, undersides dark.
    vec3 a = abs(n);
    float face = a.y > 0.5 ? (n.y > 0.0 ? 1.0 : 0.45) : (a.x > 0.5 ? 0.78 : 0.66);
    vec3 sun = normalize(vec3(0.4, 1.0, 0.25));
    float bevel = mix(0.7, 1.0, clamp(bump.z, 0.0, 1.0));
    vec3 sky = texture(diffuse, n).rgb;
    vec3 light = vec3(0.25) + 0.55 * max(dot(n, sun), 0.0) + 0.35 * sky;

    vec3 eye = inverse(viewMatrix)[3].xyz;
    vec3 r = reflect(normalize(worldPos - eye), n);
    vec3 shine = texture(stars, r).rgb * prop.r * prop.g * 0.5;
    fragColor = vec4(albedo * light * face * bevel + shine, 1.0);
}
