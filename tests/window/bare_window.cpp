// A bare Qt Widgets window, the yardstick of the editor's start-up: an application and one empty top-level
// widget of the main window's design size, shown at once.
// Usage: bare_window [WIDTH HEIGHT]

#include <cstdlib>

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(argc > 2 ? std::atoi(argv[1]) : 1024, argc > 2 ? std::atoi(argv[2]) : 736);
    window.show();
    return app.exec();
}
