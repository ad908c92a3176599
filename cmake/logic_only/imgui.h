// The logic libraries are plain code over plain data: no GL, no window system.
#error "imgui.h: only the editor's window side may include this"
