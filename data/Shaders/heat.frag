#version 330
// "dmg" 0 to 1 runs blue, cyan, green, yellow, red; a little shading by the
// face keeps the shape readable.
in vec3 normal;

uniform float dmg;
uniform float alpha;

out vec4 fragColor;

vec3 ramp(float t)
{
    t = clamp(t, 0.0, 1.0) * 4.0;
    if (t < 1.0) return mix(vec3(0.1, 0.2, 1.0), vec3(0.0, 0.9, 1.0), t);
    if (t < 2.0) return mix(vec3(0.0, 0.9, 1.0), vec3(0.1, 1.0, 0.2), t - 1.0);
    if (t < 3.0) return mix(vec3(0.1, 1.0, 0.2), vec3(1.0, 0.95, 0.1), t - 2.0);
    return mix(vec3(1.0, 0.95, 0.1), vec3(1.0, 0.15, 0.05), t - 3.0);
}

void main()
{
    vec3 n = dot(normal, normal) > 0.0 ? normalize(normal) : vec3(0.0, 1.0, 0.0);
    float shade = 0.65 + 0.35 * abs(dot(n, normalize(vec3(0.45, 1.0, 0.3))));
    fragColor = vec4(ramp(dmg) * shade, alpha);
}
