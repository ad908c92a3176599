// One frame of the viewer's walking loop, the same in the desktop window and
// in the browser: the framebuffer's size sets the viewport and the aspect,
// the clock advances, the keys walk the player, the ball moves, and the
// frame is drawn. Swapping the buffers and polling the events are the
// caller's (the browser does both itself between its frames).
#pragma once

struct Ball;
struct FrameScene;
struct GLFWwindow;

void walkFrame(GLFWwindow* window, const FrameScene& scene, Ball& ball);
