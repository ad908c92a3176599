// The window's input: keyboard polling and the cursor and scroll callbacks.
#pragma once

struct GLFWwindow;

void processInput(GLFWwindow* window);
void mouse_callback(GLFWwindow* window, double x, double y);
void scroll_callback(GLFWwindow* window, double xoffset, double yoffset);
