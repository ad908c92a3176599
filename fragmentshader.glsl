#version 330 core
in vec2 uv;
in float eyeDistance;

uniform sampler2D textureimg;

out vec4 colour;

void main() {
    vec4 texel = texture(textureimg, uv);
    float light = mix(1.0, 0.35, smoothstep(1.5, 28.0, eyeDistance));
    colour = vec4(texel.rgb * light, texel.a);
}
