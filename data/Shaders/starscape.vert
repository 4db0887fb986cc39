#version 330
// The star backdrop's points as sprites. in_Position.w is the point's size in
// world units (1 for a star); stars keep a small fixed size on screen.
uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform vec2 size;   // the window in pixels
uniform int warp;    // 1 on screen, 0 while the cube maps are drawn
uniform float res;   // the cube face in pixels

in vec4 in_Position;
in vec4 in_Color;

out vec4 colour;
out float pointSize;

void main()
{
    vec4 eye = viewMatrix * vec4(in_Position.xyz, 1.0);
    gl_Position = projectionMatrix * eye;
    float height = warp != 0 ? size.y : res;
    // Pixels per world unit at distance 1.
    float scale = projectionMatrix[1][1] * height * 0.5;
    float dist = max(length(eye.xyz), 1.0);
    float grown = in_Position.w > 1.0 ? in_Position.w * 3.0 : in_Position.w;
    // Stars keep 3 pixels on screen; on a small cube face they shrink
    // towards one pixel so the sky does not fill up.
    float smallest = warp != 0 ? 2.5 : clamp(res / 340.0, 1.0, 2.5);
    gl_PointSize = clamp(grown * scale / dist, smallest, height * 0.1);
    pointSize = gl_PointSize;
    colour = in_Color;
}
