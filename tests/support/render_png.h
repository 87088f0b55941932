// Renders a widget or a device context offscreen, so that tests can check what is drawn
// and it can be looked at: Snapshot also writes a PNG into $TARNWICK_PNG_DIR when it is set.
#pragma once

#include <cstdlib>
#include <string>

#include <QImage>
#include <QWidget>

#include "platform/ui/dc.h"

inline QImage Rendered(QWidget& widget) { return widget.grab().toImage(); }
inline QImage Rendered(HDC dc) { return dc->Pixels(); }

inline bool SavePng(QWidget& widget, const std::string& path)
{
    return widget.grab().save(QString::fromStdString(path), "PNG");
}

// The picture, saved as name.png into $TARNWICK_PNG_DIR when that is set.
template <class T>
QImage Snapshot(T&& what, const std::string& name)
{
    QImage image = Rendered(what);
    if (const char* dir = std::getenv("TARNWICK_PNG_DIR"))
        image.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"), "PNG");
    return image;
}
