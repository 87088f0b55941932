// The application's start, before the QApplication exists.
#pragma once

// Picks X11 (xcb) when QT_QPA_PLATFORM is unset and an X display is there: under
// Wayland a window mask only cuts input and top-level moves are ignored, so the main
// window's rounded corners and the floating preview's place would be wrong.
void UI_ChooseQtPlatform();
