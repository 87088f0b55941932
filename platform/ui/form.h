// A top-level window with a persistent drawing surface.
#pragma once

#include <string>

#include "platform/ui/surface_widget.h"

class Form : public SurfaceWidget {
    Q_OBJECT
public:
    // 0 none, 2 sizable, 4 fixed tool window (small caption, not resizable).
    enum BorderStyle { vbBSNone = 0, vbSizable = 2, vbFixedToolWindow = 4 };

    explicit Form(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void SetBorderStyle(BorderStyle style);
    // Sets the client area's size (fixed for a fixed tool window).
    void SetClientSize(int width, int height);
    // Closing only hides the window, so it and what it holds stay usable.
    void SetHideOnClose(bool hide) { hideOnClose_ = hide; }

signals:
    // A close came while an operation was yielding; the window closes once it has returned.
    void CloseDeferred();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    BorderStyle borderStyle_ = vbSizable;
    bool hideOnClose_ = false;
    bool closePending_ = false;
};
