// The application's start.
#pragma once

#include <QApplication>

// Before the QApplication exists: picks X11 (xcb) when QT_QPA_PLATFORM is unset and an
// X display is there: under Wayland a window mask only cuts input and top-level moves
// are ignored, so the main window's rounded corners and the floating preview's place
// would be wrong.
void UI_ChooseQtPlatform();

// After it: Qt's own texts (the buttons and labels of the file and colour dialogs) in
// the interface's language, Russian.
void UI_LoadQtTranslations();

// The program's application object. A memory allocation that fails in an event's handler
// ends that handler, not the program: "Not enough memory." is told and the event loop goes on
// with the open work kept. The readers refuse what will not fit before they allocate; this is
// for what they cannot foresee.
class UI_Application : public QApplication {
public:
    UI_Application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
