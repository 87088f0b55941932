// Between the widgets' Qt events and the input routing of input.cpp.
#pragma once

#include <cstdint>

#include <QPoint>

struct InputRouter {
    // Takes the screen position and held buttons of a Qt mouse event before it is routed.
    static void FromQt(QPoint screen, int16_t buttons);
    enum class Kind { Down, DblClick, Move, Up };
    static void Deliver(class SurfaceWidget* target, Kind kind, int16_t button, int16_t shift, QPoint screen);
    static void Click(class SurfaceWidget* target);
    static void KeyPress(class SurfaceWidget* target, int16_t keyAscii);
    static void CancelMode(class SurfaceWidget* target);
    // Watches the application for what cancels a press (once; from the first surface).
    static void Watch();
};
