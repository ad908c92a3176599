#version 330 core
in vec2 uv;
in float eyeDistance;

uniform sampler2D textureimg;

out vec4 colour;

void main() {
    vec4 texel = texture(textureimg, uv);
    float light = 0.25 + 0.75 * exp(-eyeDistance / 12.0);
    colour = vec4(texel.rgb * light, texel.a);
}
