// Input as the editor's parts see it: one event at a time, in the order the
// window system gave them. Positions are window coordinates, as ImGui's:
// (0, 0) the top-left corner.
#pragma once

#include "plan/tools.h"

#include <glm/vec2.hpp>

enum class InputKind { KeyDown, KeyUp, ButtonDown, ButtonUp, Move, Scroll, Focus, Char };
enum class MouseButton { Left, Middle, Right, Other };

enum class EditorKey {
    None,
    Escape,
    Enter,
    Delete,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    F1,
    Home,
    PageUp,
    PageDown,
    End,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    LeftBracket,
    RightBracket,
};

struct InputEvent {
    InputKind kind = InputKind::Move;
    EditorKey key = EditorKey::None;
    bool repeat = false;
    MouseButton button = MouseButton::Other;
    double wheel = 0.0;
    unsigned character = 0;  // a Char event's code point, as typed
    glm::dvec2 at{0.0, 0.0}; // the pointer when it happened
    int mods = 0;            // MOD_* as held after the event
};
