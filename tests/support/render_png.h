// Renders a widget or a device context offscreen into a PNG file, so that what is
// drawn can be looked at. Snapshot writes into $TARNWICK_PNG_DIR when it is set.
#pragma once

#include <cstdlib>
#include <string>

#include <QImage>
#include <QWidget>

#include "platform/ui/dc.h"

inline bool SavePng(QWidget& widget, const std::string& path)
{
    return widget.grab().save(QString::fromStdString(path), "PNG");
}

inline bool SavePng(HDC dc, const std::string& path) { return dc->Pixels().save(QString::fromStdString(path), "PNG"); }

template <class T>
void Snapshot(T&& what, const std::string& name)
{
    if (const char* dir = std::getenv("TARNWICK_PNG_DIR"))
        SavePng(what, std::string(dir) + "/" + name + ".png");
}
