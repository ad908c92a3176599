/* Preloaded into the viewer to stand in for the window system's GL lookup:
 * every name resolves to nothing, so loading the GL entry points fails. */
typedef void (*gl_proc)(void);

gl_proc glfwGetProcAddress(const char* name) {
    (void)name;
    return 0;
}
