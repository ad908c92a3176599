// What every dialog of the editor shares: placed in the middle of the
// window, and the fade of the window behind it.
#pragma once

// ImGui dims what lies behind a dialog over a fifth of a second or so.
constexpr double DIALOG_FADE_SECONDS = 0.5;

// The next window (a dialog) goes in the middle of the display.
void centreNextDialog();
