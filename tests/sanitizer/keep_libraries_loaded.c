/* Preloaded into the sanitized end-to-end runs: dlclose does nothing, so the
 * GL driver and X libraries that GLFW and libglvnd open stay mapped until the
 * process ends. LeakSanitizer checks at exit; by then an unloaded library has
 * taken its globals with it, which turns what they held into "leaks" from an
 * "<unknown module>" that no suppression can name. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
