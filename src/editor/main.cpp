// sectoredit's shell: the window and its context, Dear ImGui, the input
// queue and a frame loop that sleeps while nothing happens.
//
//     sectoredit [MAP]
//     sectoredit --list-commands   (the command table: name, keys, menu, label, help)
//     sectoredit --help | --version
//
// The editor itself (editor.h) sees input as a queue of events in the order
// they came, so that a click whose press and release arrive in one event
// poll is still a click; ImGui gets the same events through its backend.
#include "editor/editor.h"
#include "editor/fonts.h"
#include "gl/render.h"
#include "window/exit_signals.h"
#include "window/walk_keys.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui/backends/imgui_impl_glfw.h>
#include <imgui/backends/imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Its manual page is made from this (help2man), as the other programs' are.
const char* const HELP =
    "Usage: sectoredit [MAP]\n"
    "Draw and edit a sector-and-wall map on a plan beside a 3D preview of it, as the\n"
    "viewer shows it. MAP is opened, or started as a new map under that name when\n"
    "there is no such file; without MAP, an untitled map.\n"
    "\n"
    "Options:\n"
    "  --list-commands   print the command table (name, keys, menu, label, help)\n"
    "  --help            print this help and exit\n"
    "  --version         print the version and exit\n";

struct Shell {
    Editor* editor = nullptr;
    std::vector<InputEvent> events;
    std::vector<std::string> dropped;
    bool closeRequested = false;
    bool cursorCaptured = false; // walking: the cursor is the camera's
    bool focusGained = false;
    bool rescale = false;
    // The pointer as of the last motion handled: the window system's own
    // answer is where it is now, which for a press still queued behind
    // its motions is a later place than where the button went down.
    glm::dvec2 pointer{0.0, 0.0};
    bool pointerKnown = false;
};

Shell& shell(GLFWwindow* window) {
    return *static_cast<Shell*>(glfwGetWindowUserPointer(window));
}

// In window coordinates, as ImGui sees the pointer.
glm::dvec2 cursorPosition(GLFWwindow* window) {
    if (shell(window).pointerKnown) {
        return shell(window).pointer;
    }
    double x = 0.0;
    double y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    return {x, y};
}

int modifiers(GLFWwindow* window) {
    int mods = 0;
    const auto held = [window](int left, int right) {
        return glfwGetKey(window, left) == GLFW_PRESS || glfwGetKey(window, right) == GLFW_PRESS;
    };
    if (held(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT)) {
        mods |= plan::MOD_SHIFT;
    }
    if (held(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL)) {
        mods |= plan::MOD_CONTROL;
    }
    if (held(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT)) {
        mods |= plan::MOD_ALT;
    }
    if (held(GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER)) {
        mods |= plan::MOD_SUPER;
    }
    if (glfwGetKey(window, GLFW_KEY_SPACE) == GLFW_PRESS) {
        mods |= plan::MOD_SPACE;
    }
    return mods;
}

void push(GLFWwindow* window, InputEvent event) {
    event.at = cursorPosition(window);
    event.mods = modifiers(window);
    shell(window).events.push_back(event);
}

EditorKey editorKey(int key) {
    switch (key) {
    case GLFW_KEY_ESCAPE:
        return EditorKey::Escape;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
        return EditorKey::Enter;
    case GLFW_KEY_DELETE:
        return EditorKey::Delete;
    case GLFW_KEY_BACKSPACE:
        return EditorKey::Backspace;
    case GLFW_KEY_TAB:
        return EditorKey::Tab;
    case GLFW_KEY_LEFT:
        return EditorKey::Left;
    case GLFW_KEY_RIGHT:
        return EditorKey::Right;
    case GLFW_KEY_UP:
        return EditorKey::Up;
    case GLFW_KEY_DOWN:
        return EditorKey::Down;
    case GLFW_KEY_F1:
        return EditorKey::F1;
    case GLFW_KEY_HOME:
        return EditorKey::Home;
    case GLFW_KEY_PAGE_UP:
        return EditorKey::PageUp;
    case GLFW_KEY_PAGE_DOWN:
        return EditorKey::PageDown;
    case GLFW_KEY_END:
        return EditorKey::End;
    case GLFW_KEY_LEFT_BRACKET:
        return EditorKey::LeftBracket;
    case GLFW_KEY_RIGHT_BRACKET:
        return EditorKey::RightBracket;
    default:
        // Letters by the key's name, so that shortcuts follow the layout.
        if (const char* name = glfwGetKeyName(key, 0); name != nullptr && name[1] == '\0') {
            const char c = name[0];
            if (c >= 'a' && c <= 'z') {
                return static_cast<EditorKey>(static_cast<int>(EditorKey::A) + (c - 'a'));
            }
        }
        if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) {
            return static_cast<EditorKey>(static_cast<int>(EditorKey::A) + (key - GLFW_KEY_A));
        }
        return EditorKey::None;
    }
}

void key_callback(GLFWwindow* window, int key, int scancode, int action, int mods) {
    ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
    InputEvent event;
    event.kind = action == GLFW_RELEASE ? InputKind::KeyUp : InputKind::KeyDown;
    event.key = editorKey(key);
    event.repeat = action == GLFW_REPEAT;
    push(window, event);
    // The modifiers as they are after this key, not before it.
    shell(window).events.back().mods = modifiers(window);
}

void char_callback(GLFWwindow* window, unsigned int c) {
    ImGui_ImplGlfw_CharCallback(window, c);
    InputEvent event;
    event.kind = InputKind::Char;
    event.character = c;
    push(window, event);
}

void mouse_button_callback(GLFWwindow* window, int button, int action, int mods) {
    ImGui_ImplGlfw_MouseButtonCallback(window, button, action, mods);
    InputEvent event;
    event.kind = action == GLFW_PRESS ? InputKind::ButtonDown : InputKind::ButtonUp;
    event.button = button == GLFW_MOUSE_BUTTON_LEFT     ? MouseButton::Left
                   : button == GLFW_MOUSE_BUTTON_MIDDLE ? MouseButton::Middle
                   : button == GLFW_MOUSE_BUTTON_RIGHT  ? MouseButton::Right
                                                        : MouseButton::Other;
    push(window, event);
}

void cursor_pos_callback(GLFWwindow* window, double x, double y) {
    // Walking, the cursor turns the camera as the viewer's does.
    Shell& inbox = shell(window);
    if (inbox.editor->walking()) {
        // Captured, the cursor's position is no place in the window.
        inbox.pointerKnown = false;
        inbox.editor->walkCursor(x, y);
        return;
    }
    inbox.pointer = {x, y};
    inbox.pointerKnown = true;
    InputEvent event;
    event.kind = InputKind::Move;
    push(window, event);
}

void scroll_callback(GLFWwindow* window, double dx, double dy) {
    if (shell(window).editor->walking()) {
        shell(window).editor->walkWheel(dy);
        return;
    }
    ImGui_ImplGlfw_ScrollCallback(window, dx, dy);
    InputEvent event;
    event.kind = InputKind::Scroll;
    event.wheel = dy;
    push(window, event);
}

void focus_callback(GLFWwindow* window, int focused) {
    ImGui_ImplGlfw_WindowFocusCallback(window, focused);
    if (focused) {
        shell(window).focusGained = true;
    }
    InputEvent event;
    event.kind = InputKind::Focus;
    push(window, event);
}

void enter_callback(GLFWwindow* window, int entered) {
    ImGui_ImplGlfw_CursorEnterCallback(window, entered);
    InputEvent event;
    event.kind = InputKind::Move;
    push(window, event);
}

// ImGui's own reasons to draw once more, asked once its frame has ended: a
// window it is still sizing (shown from its second frame), or a widget (or a
// window) that changed a value or took or gave up the pointer or the keys in
// the frame, so that what was drawn before it is out of date.
bool imguiOutOfDate() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.ActiveIdHasBeenEditedThisFrame || g.ActiveId != g.ActiveIdPreviousFrame) {
        return true;
    }
    for (const ImGuiWindow* window : g.Windows) {
        if (window->Active &&
            (window->HiddenFramesCanSkipItems > 0 || window->HiddenFramesCannotSkipItems > 0 ||
             window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0)) {
            return true;
        }
    }
    return false;
}

// A press and its release in one poll: ImGui's backend shows it the press
// in this frame and the release only in the next.
bool quickClick(const std::vector<InputEvent>& events) {
    bool pressed = false;
    for (const InputEvent& event : events) {
        pressed = pressed || event.kind == InputKind::ButtonDown;
        if (pressed && event.kind == InputKind::ButtonUp) {
            return true;
        }
    }
    return false;
}

void drop_callback(GLFWwindow* window, int count, const char** paths) {
    for (int i = 0; i < count; ++i) {
        shell(window).dropped.emplace_back(paths[i]);
    }
}

void close_callback(GLFWwindow* window) {
    // The editor decides: it may ask first.
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    shell(window).closeRequested = true;
}

void refresh_callback(GLFWwindow* window) {
    InputEvent event;
    event.kind = InputKind::Focus;
    push(window, event);
}

// A new size is a new layout: draw it, whether or not the window system
// also asks for a redraw (it need not, where the window shrank).
void framebuffer_size_callback(GLFWwindow* window, int, int) {
    refresh_callback(window);
}

void content_scale_callback(GLFWwindow* window, float, float) {
    shell(window).rescale = true;
}

void placed(GLFWwindow* window) {
    WindowPlace place;
    glfwGetWindowPos(window, &place.x, &place.y);
    glfwGetWindowSize(window, &place.width, &place.height);
    shell(window).editor->windowPlaced(place);
}

void position_callback(GLFWwindow* window, int, int) {
    placed(window);
}

void size_callback(GLFWwindow* window, int, int) {
    placed(window);
}

// A place kept from another screen may be off every monitor now: the
// window keeps its size (within the work area) and the window system
// places it.
bool onSomeMonitor(const WindowPlace& place) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    constexpr int SEEN = 64; // pixels of the window that must be on a monitor
    for (int i = 0; i < count; ++i) {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        glfwGetMonitorWorkarea(monitors[i], &x, &y, &w, &h);
        if (place.x + SEEN <= x + w && place.x + place.width - SEEN >= x &&
            place.y + SEEN <= y + h && place.y >= y - SEEN) {
            return true;
        }
    }
    return false;
}

float contentScale(GLFWwindow* window) {
    float x = 1.0f;
    float y = 1.0f;
    glfwGetWindowContentScale(window, &x, &y);
    return std::clamp(std::max(x, y), 1.0f, 4.0f);
}

// What the window manager may shrink the window to.
void limitSize(GLFWwindow* window, float scale) {
    glfwSetWindowSizeLimits(window, int(MIN_WINDOW_WIDTH * scale), int(MIN_WINDOW_HEIGHT * scale),
                            GLFW_DONT_CARE, GLFW_DONT_CARE);
}

// The default font rasterised at the content scale (a scaled small bitmap
// would be blurred), and the style's sizes to match.
void applyScale(float scale) {
    editorFonts().apply(scale);
    ImGuiStyle style;
    ImGui::StyleColorsDark(&style);
    style.ScaleAllSizes(scale);
    style.WindowRounding = 0.0f;
    ImGui::GetStyle() = style;
}

// The command line's answers that need no window (they work without a
// display): the exit status, or none when the editor is to start.
std::optional<int> withoutWindow(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(HELP, stdout);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--list-commands") {
        std::fputs(list_commands(command_table()).c_str(), stdout);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("sectoredit %s\n", SECTORWALK_VERSION);
        return 0;
    }
    if (argc > 2) {
        std::fprintf(stderr, "sectoredit: one map at most\nusage: sectoredit [MAP]\n");
        return 2;
    }
    // A map whose name starts with a dash is opened as ./-name.
    if (argc == 2 && argv[1][0] == '-') {
        std::fprintf(stderr,
                     "sectoredit: unknown option %s\nusage: sectoredit [MAP] (sectoredit --help)\n",
                     argv[1]);
        return 2;
    }
    return std::nullopt;
}

// The window, as it was left (sized and placed before it shows) or sized
// for the screen, with its OpenGL 3.3 core context current; null, said on
// standard output, when there is none.
GLFWwindow* openWindow(const std::string& title, const std::optional<WindowPlace>& kept) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
#ifdef GLFW_WAYLAND_APP_ID
    glfwWindowHintString(GLFW_WAYLAND_APP_ID, "sectoredit");
#endif
    // The desktop's menu entry (sectoredit.desktop) knows its windows by this
    // class, not by the title GLFW would take.
    glfwWindowHintString(GLFW_X11_CLASS_NAME, "sectoredit");
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "sectoredit");
    // 1280 x 800 at content scale 1, the window system scaling it up on a
    // dense screen; smaller when the screen's work area is smaller.
    int width = 1280;
    int height = 800;
    glm::ivec2 room{1 << 15, 1 << 15}; // the work area, for a size kept from a larger screen
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor(); monitor != nullptr) {
        float sx = 1.0f;
        float sy = 1.0f;
        int x = 0;
        int y = 0;
        int areaWidth = 0;
        int areaHeight = 0;
        glfwGetMonitorContentScale(monitor, &sx, &sy);
        glfwGetMonitorWorkarea(monitor, &x, &y, &areaWidth, &areaHeight);
        if (areaWidth > 0 && areaHeight > 0 && sx > 0.0f && sy > 0.0f) {
            width = std::clamp(int(areaWidth / sx * 0.95f), MIN_WINDOW_WIDTH, width);
            height = std::clamp(int(areaHeight / sy * 0.95f), MIN_WINDOW_HEIGHT, height);
            room = {std::max(areaWidth, 320), std::max(areaHeight, 240)};
        }
    }
    // The window as it was left: sized and placed before it shows.
    if (kept) {
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    }
    GLFWwindow* window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (window == nullptr) {
        std::printf("sectoredit: failed to create window\n");
        return nullptr;
    }
    if (kept) {
        glfwSetWindowSize(window, std::clamp(kept->width, 320, room.x),
                          std::clamp(kept->height, 240, room.y));
        if (onSomeMonitor(*kept)) {
            glfwSetWindowPos(window, kept->x, kept->y);
        }
        glfwShowWindow(window);
    }
    glfwMakeContextCurrent(window);
    if (!loadGL(glfwGetProcAddress)) {
        std::printf("sectoredit: failed to load OpenGL\n");
        glfwDestroyWindow(window);
        return nullptr;
    }
    glfwSwapInterval(1);
    return window;
}

// Dear ImGui on the window, and the window's events to the shell.
void startImGui(GLFWwindow* window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;              // a fixed layout: nothing to remember
    io.ConfigInputTextCursorBlink = false; // a blinking caret would keep the loop awake
    ImGui_ImplGlfw_InitForOpenGL(window, false);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    glfwSetKeyCallback(window, key_callback);
    glfwSetCharCallback(window, char_callback);
    glfwSetMouseButtonCallback(window, mouse_button_callback);
    glfwSetCursorPosCallback(window, cursor_pos_callback);
    glfwSetScrollCallback(window, scroll_callback);
    glfwSetWindowFocusCallback(window, focus_callback);
    glfwSetCursorEnterCallback(window, enter_callback);
    glfwSetWindowCloseCallback(window, close_callback);
    glfwSetDropCallback(window, drop_callback);
    glfwSetWindowRefreshCallback(window, refresh_callback);
    glfwSetFramebufferSizeCallback(window, framebuffer_size_callback);
    glfwSetWindowContentScaleCallback(window, content_scale_callback);
    glfwSetWindowPosCallback(window, position_callback);
    glfwSetWindowSizeCallback(window, size_callback);
    placed(window);
}

// Frames until the editor quits or a signal ends it; the exit status.
// What came in since the last frame, given to the editor; true when it
// wants a frame.
bool deliver(GLFWwindow* window, Editor& editor, Shell& inbox, float& scale) {
    bool wanted = false;
    if (inbox.focusGained) {
        inbox.focusGained = false;
        editor.focused();
        wanted = true;
    }
    if (inbox.rescale) {
        inbox.rescale = false;
        scale = contentScale(window);
        applyScale(scale);
        limitSize(window, scale);
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
        wanted = true;
    }
    // Glyphs for names just shown, between two frames as the atlas must be.
    if (editorFonts().rebuild()) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
        wanted = true;
    }
    if (inbox.closeRequested) {
        inbox.closeRequested = false;
        editor.requestClose();
        wanted = true;
    }
    if (!inbox.dropped.empty()) {
        editor.dropped(inbox.dropped);
        inbox.dropped.clear();
        wanted = true;
    }
    if (!inbox.events.empty()) {
        wanted = true;
    }
    // Walking: the cursor is captured, and each frame is the viewer's,
    // from its clock to its keys.
    if (editor.walking() != inbox.cursorCaptured) {
        inbox.cursorCaptured = editor.walking();
        glfwSetInputMode(window, GLFW_CURSOR,
                         inbox.cursorCaptured ? GLFW_CURSOR_DISABLED : GLFW_CURSOR_NORMAL);
        wanted = true;
    }
    if (editor.walking()) {
        editor.walkFrame(pollKeys(window), glfwGetTime());
    }
    if (editor.tick(glfwGetTime())) {
        wanted = true;
    }
    return wanted;
}

// One frame drawn and swapped (and logged); true when it asks for one more.
bool drawFrame(GLFWwindow* window, Editor& editor, Shell& inbox, float scale, FILE* frameTimes) {
    const auto started = std::chrono::steady_clock::now();
    const std::size_t compiles = editor.compiles();
    const std::size_t meshBuilds = editor.meshBuilds();
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    std::vector<InputEvent> events;
    events.swap(inbox.events);
    bool wanted = editor.frame(events, scale);
    ImGui::Render();
    wanted = wanted || imguiOutOfDate() || quickClick(events);
    setViewport(width, height);
    clearFrame(0.12f, 0.12f, 0.13f);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window);
    if (frameTimes != nullptr) {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
        std::fprintf(frameTimes, "%d %.6f %zu %zu %llu\n", editor.dragging() ? 1 : 0, spent.count(),
                     editor.compiles() - compiles, editor.meshBuilds() - meshBuilds,
                     static_cast<unsigned long long>(editor.shownRevision()));
        std::fflush(frameTimes);
    }
    return wanted;
}

int runFrames(GLFWwindow* window, Editor& editor, Shell& inbox, ExitSignals& signals) {
    float scale = contentScale(window);
    applyScale(scale);
    limitSize(window, scale);
    // For the benchmark and the tests: one line a drawn frame, "DRAGGING
    // SECONDS COMPILES MESHES REVISION": the time from the frame's start to
    // its buffer swap, the shown document's compiles and mesh builds in the
    // frame, and the revision it showed.
    FILE* frameTimes = nullptr;
    if (const char* log = std::getenv("SECTOREDIT_FRAME_TIMES"); log != nullptr && *log != '\0') {
        frameTimes = std::fopen(log, "w");
    }
    std::string title = editor.title();

    // A frame is drawn for input, for work between frames that changed
    // something, while something animates, and when the last frame asks for
    // one more (editor.h); otherwise the loop sleeps.
    constexpr double IDLE_WAIT = 1.0; // seconds: the recovery timer's resolution
    bool wanted = true;
    bool opened = false;
    int exitStatus = 0;
    while (!editor.quit()) {
        if (wanted || editor.animating()) {
            glfwPollEvents();
        } else {
            glfwWaitEventsTimeout(IDLE_WAIT);
        }
        if (const int signal = signals.received(); signal != 0) {
            std::fprintf(stderr, "sectoredit: %s\n", editor.endBySignal(signal).c_str());
            exitStatus = 128 + signal;
            break;
        }
        wanted = deliver(window, editor, inbox, scale) || wanted;
        if (!wanted && !editor.animating()) {
            continue;
        }
        wanted = drawFrame(window, editor, inbox, scale, frameTimes);
        // The map is read once the window shows: a large one takes a while.
        if (!opened) {
            opened = true;
            editor.openPending();
            wanted = true;
        }

        if (const std::string now = editor.title(); now != title) {
            title = now;
            glfwSetWindowTitle(window, title.c_str());
        }
    }
    if (frameTimes != nullptr) {
        std::fclose(frameTimes);
    }
    return exitStatus;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = withoutWindow(argc, argv)) {
        return *status;
    }
    const std::string preferencesPath =
        preferences_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    std::string problem;
    const Preferences preferences = load_preferences(preferencesPath, problem);
    if (!problem.empty()) {
        std::fprintf(stderr, "sectoredit: %s\n", problem.c_str());
    }
    Editor editor(argc == 2 ? std::string(argv[1]) : std::string(), preferences, preferencesPath);

    if (!glfwInit()) {
        std::printf("sectoredit: no window system\n");
        return 1;
    }
    GLFWwindow* window = openWindow(editor.title(), preferences.window);
    if (window == nullptr) {
        glfwTerminate();
        return 1;
    }
    editor.setClipboard(
        {[window](const std::string& text) { glfwSetClipboardString(window, text.c_str()); },
         [window]() -> std::optional<std::string> {
             const char* text = glfwGetClipboardString(window);
             if (text == nullptr) {
                 return std::nullopt;
             }
             return std::string(text);
         }});

    Shell inbox;
    inbox.editor = &editor;
    glfwSetWindowUserPointer(window, &inbox);
    startImGui(window);
    // From here a signal that ends the session is the loop's to handle: it
    // wakes the loop, which keeps the unsaved work and exits.
    std::optional<ExitSignals> signals(std::in_place, glfwPostEmptyEvent);
    const int exitStatus = runFrames(window, editor, inbox, *signals);
    editor.savePreferences();
    signals.reset();
    editor.releaseGL();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
    return exitStatus;
}
