#version 330
// Points from "start" to "dest" (the repair stream; both equal for the
// obstacle flash), each on its phase (attribute 4), drawn with "point".
in vec3 in_Position;
in float in_data;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform vec3 start;
uniform vec3 dest;
uniform int time;

out float phase;

void main()
{
    phase = fract((float(time) + in_data) / 100.0);
    vec3 p = mix(start, dest, phase) + in_Position * (1.0 - phase * 0.5);
    vec4 eye = viewMatrix * vec4(p, 1.0);
    gl_PointSize = clamp(40.0 / max(-eye.z, 1.0), 2.0, 24.0);
    gl_Position = projectionMatrix * eye;
}
