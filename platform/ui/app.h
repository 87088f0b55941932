// The application's start.
#pragma once

// Before the QApplication exists: picks X11 (xcb) when QT_QPA_PLATFORM is unset and an
// X display is there: under Wayland a window mask only cuts input and top-level moves
// are ignored, so the main window's rounded corners and the floating preview's place
// would be wrong.
void UI_ChooseQtPlatform();

// After it: Qt's own texts (the buttons and labels of the file and colour dialogs) in
// the interface's language, Russian.
void UI_LoadQtTranslations();
