// What the X window system needs beyond Qt for top-level windows. Elsewhere (another
// platform, the tests' offscreen one) each does nothing.
#pragma once

class QWidget;

// The pointer buttons down on the X server now (a mask, 0 for none); -1 when not on X.
int X11_ButtonsDown();
// The left button's bit in that mask.
constexpr int kX11LeftButton = 1 << 8;
// Makes the window's next map a normal one: Qt leaves "iconic" in its hints after a
// minimise that the window manager undid, so the window would come back minimised.
void X11_MapNormal(QWidget* window);
// Cancels a window-manager move of the window that has not taken the pointer yet.
void X11_CancelMove(QWidget* window);
