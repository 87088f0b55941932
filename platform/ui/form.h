// A top-level window with a persistent drawing surface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QRegion>

#include "platform/ui/surface_widget.h"

class Form : public SurfaceWidget {
    Q_OBJECT
public:
    // 0 none, 2 sizable, 4 fixed tool window (small caption, not resizable).
    enum BorderStyle { vbBSNone = 0, vbSizable = 2, vbFixedToolWindow = 4 };
    enum WindowStateValue { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };

    explicit Form(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void SetBorderStyle(BorderStyle style);
    // Sets the client area's size (fixed for a fixed tool window).
    void SetClientSize(int width, int height);
    // Closing only hides the window, so it and what it holds stay usable.
    void SetHideOnClose(bool hide) { hideOnClose_ = hide; }
    // A window without the window system's frame is resized by dragging its left, right
    // and bottom edges, frame pixels wide, down to the minimum size (0: not at all).
    void SetSizingFrame(int frame, QSize minimum);

    // --- Top-level services ----------------------------------------------------
    int16_t WindowState() const;
    void SetWindowState(int16_t state);
    // The window's outline (SetWindowRgn): outside it nothing is shown or hit. An
    // empty region is the whole window.
    void SetWindowRegion(const QRegion& region);
    QRegion WindowRegion() const { return mask(); }
    // Whether this is the active window (the foreground check); tests put in their own answer,
    // which raises ActiveChanged as a change of the real one does.
    bool IsActive() const;
    void SetActiveOverride(std::optional<bool> active);

signals:
    // A close came while an operation was yielding; the window closes once it has returned.
    void CloseDeferred();
    // The window became or stopped being the active one.
    void ActiveChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void OnMouseDown(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseMove(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseUp(int16_t button, int16_t shift, float x, float y) override;
    void leaveEvent(QEvent* event) override;

private:
    enum Edge { kEdgeLeft = 1, kEdgeRight = 2, kEdgeBottom = 4 };
    // The edges of the sizing frame a point of the window is on (0 none).
    int SizingEdges(int x, int y) const;

    BorderStyle borderStyle_ = vbSizable;
    bool hideOnClose_ = false;
    bool closePending_ = false;
    std::optional<bool> activeOverride_;
    // Resizing from the frame: its width and the least size, the edges held and where the
    // drag started.
    int sizingFrame_ = 0;
    QSize sizingMinimum_;
    int sizingEdges_ = 0;
    QPoint sizingStart_;
    QRect sizingGeometry_;
};

// Moves the window with the pointer while the left button stays down, as a drag on
// its caption would (the window system's move where it offers one, else by hand).
// The left button already up again (a tap), or another button, moves nothing.
void Window_StartSystemMove(QWidget* window);
// Shows a top-level window without activating it.
void Window_ShowNoActivate(QWidget* window);
// Shows a top-level window normal, visible and active, whatever state it was left in.
void Window_ShowNormal(QWidget* window);
