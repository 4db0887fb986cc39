#version 330
// Test view of generated meshes: module meshes carry (u, v, layer) in
// in_Color and are tinted by layer; marker meshes carry an RGB colour.
in vec3 in_Position;
in vec3 in_Color;
in vec3 in_Norm;

uniform mat4 viewMatrix;
uniform int textured;

out vec3 colour;
out vec2 uv;

void main()
{
    gl_Position = viewMatrix * vec4(in_Position, 1.0);
    vec3 base = in_Color;
    uv = vec2(0.0);
    if (textured == 1) {
        base = 0.55 + 0.45 * cos(vec3(0.0, 2.1, 4.2) + in_Color.z * 1.3);
        uv = in_Color.xy;
    }
    // Without a normal array attribute 3 reads (0, 0, 0): unlit.
    float light = 1.0;
    if (length(in_Norm) > 0.0)
        light = 0.3 + 0.7 * max(dot(normalize(in_Norm), normalize(vec3(0.4, 0.8, 0.6))), 0.0);
    colour = base * light;
}
