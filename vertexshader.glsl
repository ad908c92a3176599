#version 330 core
// Locations are fixed here: the program never binds or queries them.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord;

uniform mat4 mvp;

out vec2 uv;
out float eyeDistance;
out vec3 surface;

void main() {
    gl_Position = mvp * vec4(position, 1.0);
    uv = texcoord;
    // Clip w is the distance along the view direction: darkening with it is
    // what makes depth readable.
    eyeDistance = gl_Position.w;
    // The model transform only moves things (the ball), so the model-space
    // position turns the same way as the world's: its slopes across the
    // screen give the face's orientation.
    surface = position;
}
