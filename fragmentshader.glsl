#version 330 core
in vec2 uv;
in float eyeDistance;
in vec3 surface;

uniform sampler2D textureimg;

out vec4 colour;

// Light from above, a little from +x and +z: floors brightest, ceilings
// darkest, and walls facing different ways in different brightness, so
// steps and lintels stand out against the floors and walls around them.
const vec3 LIGHT = normalize(vec3(0.5, 1.0, 0.3));

void main() {
    vec4 texel = texture(textureimg, uv);
    // The face's normal from how the position changes across the screen
    // (no attribute needed); it points towards the eye, whichever way the
    // triangle is wound. On a line (the wireframe) both slopes run along it
    // and their cross product has no direction: such fragments keep the
    // texture's colour unshaded.
    vec3 across = dFdx(surface);
    vec3 down = dFdy(surface);
    vec3 normal = cross(across, down);
    float shade = 1.0;
    if (length(normal) > 1e-4 * length(across) * length(down)) {
        shade = 0.6 + 0.4 * (0.5 + 0.5 * dot(normalize(normal), LIGHT));
    }
    float light = 0.25 + 0.75 * exp(-eyeDistance / 12.0);
    colour = vec4(texel.rgb * shade * light, texel.a);
}
