#version 330
// The harvest stream: particles travel from the source (the model's
// origin) to "dst", each on its own phase (w), in the owners' colours.
in vec4 in_Position;
in vec3 in_Color;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;
uniform int time;
uniform int cool;
uniform vec3 dst;
uniform vec3 slcol;
uniform vec3 dlcol;

out vec4 shade;

void main()
{
    vec3 src = modelMatrix[3].xyz;
    float phase = fract((float(time) + in_Position.w) / 100.0);
    vec3 p = mix(src + in_Position.xyz, dst + in_Position.xyz - vec3(0.5), phase);
    float fade = clamp(1.0 - float(time - cool) / 100.0, 0.0, 1.0);
    shade = vec4(mix(in_Color, mix(slcol, dlcol, phase), 0.3), fade);
    gl_Position = projectionMatrix * viewMatrix * vec4(p, 1.0);
}
