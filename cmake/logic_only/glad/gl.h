// The logic libraries are plain code over plain data: no GL, no window system.
#error "glad/gl.h: only the GL side and the programs may include this"
