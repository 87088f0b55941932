// A top-level window with per-pixel alpha (the layered window): frameless, a tool
// window that takes no focus, showing an ARGB picture over whatever lies behind it.
// The surfaces of the other windows are RGB and cannot carry alpha, so this one
// paints its own picture; its mouse input still comes as the surfaces' events.
// Without a compositor the window system shows the transparent parts black.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>

#include "platform/ui/surface_widget.h"

// The pixels of a 32-bit picture whose alpha is above 0.
QRegion AlphaWindow_SeenRegion(const QImage& picture);

class AlphaWindow : public SurfaceWidget {
    Q_OBJECT
public:
    explicit AlphaWindow(QWidget* parent = nullptr);

    // The picture, premultiplied (Format_ARGB32_Premultiplied); the window takes its size,
    // and the mouse only where the picture's alpha is above 0.
    void SetPicture(QImage picture);
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    QImage picture_;
    // The window that was active when this one was shown, which keeps the activation.
    QPointer<QWidget> keepActive_;
};
