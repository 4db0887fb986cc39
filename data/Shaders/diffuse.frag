#version 330
// The light of one batch of star points falling on a surface facing this
// direction. Batches are added by blending; each point counts 2 / total, so
// a sky of one colour all round gives that colour.
uniform samplerBuffer pos;
uniform samplerBuffer col;
uniform int points;  // points in this batch
uniform int offset;  // index of its first point
uniform int total;   // points in the whole sky

in vec3 direction;
out vec4 fragColour;

void main()
{
    vec3 normal = normalize(direction);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < points; ++i) {
        vec3 p = texelFetch(pos, offset + i).xyz;
        vec3 c = texelFetch(col, offset + i).rgb;
        sum += c * max(dot(normal, normalize(p)), 0.0);
    }
    fragColour = vec4(sum * (2.0 / float(max(total, 1))), 1.0);
}
