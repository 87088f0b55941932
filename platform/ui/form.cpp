#include "platform/ui/form.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QPointer>
#include <QWindow>

#include "platform/ui/input.h"
#include "platform/ui/timers.h"
#include "platform/ui/x11.h"
#include "platform/ui/yield.h"

Form::Form(QWidget* parent) : SurfaceWidget(parent)
{
    setWindowFlag(Qt::Window);
    setFocusPolicy(Qt::NoFocus);
}

std::string Form::Caption() const { return windowTitle().toStdString(); }

void Form::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void Form::SetBorderStyle(BorderStyle style)
{
    borderStyle_ = style;
    Qt::WindowFlags flags = Qt::Window;
    if (style == vbBSNone)
        flags |= Qt::FramelessWindowHint;
    else if (style == vbFixedToolWindow)
        flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    setWindowFlags(flags);
    if (style == vbFixedToolWindow)
        setWindowIcon(QIcon());
    SetClientSize(width(), height());
}

void Form::SetClientSize(int width, int height)
{
    if (borderStyle_ != vbFixedToolWindow) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width, height);
    } else {
        setFixedSize(width, height);
    }
}

int16_t Form::WindowState() const
{
    const Qt::WindowStates s = windowState();
    if (s & Qt::WindowMinimized)
        return vbMinimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return vbMaximized;
    return vbNormal;
}

void Form::SetWindowState(int16_t state)
{
    Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == vbMinimized)
        s |= Qt::WindowMinimized;
    else if (state == vbMaximized)
        s |= Qt::WindowMaximized;
    setWindowState(s);
}

void Form::SetWindowRegion(const QRegion& region)
{
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
}

bool Form::IsActive() const { return activeOverride_ ? *activeOverride_ : isActiveWindow(); }

void Form::SetActiveOverride(std::optional<bool> active)
{
    const bool before = IsActive();
    activeOverride_ = active;
    if (IsActive() != before)
        emit ActiveChanged();
}

void Form::changeEvent(QEvent* event)
{
    // Minimising and restoring bring no resize from Qt; the window still has to redraw its frame.
    if (event->type() == QEvent::WindowStateChange)
        OnResize();
    else if (event->type() == QEvent::ActivationChange)
        emit ActiveChanged();
    SurfaceWidget::changeEvent(event);
}

void Form::closeEvent(QCloseEvent* event)
{
    if (hideOnClose_) {
        event->ignore();
        hide();
        return;
    }
    // Closing frees what a yielding operation still uses: wait until it has returned.
    if (Yield_Active()) {
        event->ignore();
        if (!closePending_) {
            closePending_ = true;
            RunWhenNotYielding([self = QPointer<Form>(this)] {
                if (self) {
                    self->closePending_ = false;
                    self->close();
                }
            });
        }
        emit CloseDeferred();
        return;
    }
    event->accept();
}

// --- Resizing from the frame -----------------------------------------------------------

void Form::SetSizingFrame(int frame, QSize minimum)
{
    sizingFrame_ = frame;
    sizingMinimum_ = minimum;
}

int Form::SizingEdges(int x, int y) const
{
    if (sizingFrame_ <= 0 || WindowState() != vbNormal)
        return 0;
    int edges = 0;
    if (x < sizingFrame_)
        edges |= kEdgeLeft;
    if (x >= width() - sizingFrame_)
        edges |= kEdgeRight;
    if (y >= height() - sizingFrame_)
        edges |= kEdgeBottom;
    return edges;
}

void Form::OnMouseDown(int16_t button, int16_t shift, float x, float y)
{
    if (button == vbLeftButton) {
        sizingEdges_ = SizingEdges(static_cast<int>(x), static_cast<int>(y));
        sizingStart_ = GetCursorPos();
        sizingGeometry_ = geometry();
    }
    SurfaceWidget::OnMouseDown(button, shift, x, y);
}

void Form::OnMouseMove(int16_t button, int16_t shift, float x, float y)
{
    if (sizingEdges_ && (button & vbLeftButton)) {
        const QPoint d = GetCursorPos() - sizingStart_;
        QRect g = sizingGeometry_;
        if (sizingEdges_ & kEdgeLeft)
            g.setLeft(std::min(g.left() + d.x(), g.right() - sizingMinimum_.width() + 1));
        if (sizingEdges_ & kEdgeRight)
            g.setRight(std::max(g.right() + d.x(), g.left() + sizingMinimum_.width() - 1));
        if (sizingEdges_ & kEdgeBottom)
            g.setBottom(std::max(g.bottom() + d.y(), g.top() + sizingMinimum_.height() - 1));
        setGeometry(g);
    } else if (sizingFrame_ > 0) {
        const int edges = SizingEdges(static_cast<int>(x), static_cast<int>(y));
        const bool corner = (edges & kEdgeBottom) && (edges & (kEdgeLeft | kEdgeRight));
        if (corner)
            setCursor((edges & kEdgeLeft) ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor);
        else if (edges & kEdgeBottom)
            setCursor(Qt::SizeVerCursor);
        else if (edges)
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
    }
    SurfaceWidget::OnMouseMove(button, shift, x, y);
}

void Form::OnMouseUp(int16_t button, int16_t shift, float x, float y)
{
    sizingEdges_ = 0;
    SurfaceWidget::OnMouseUp(button, shift, x, y);
}

// The sizing pointer is the window's own: its controls would take it over.
void Form::leaveEvent(QEvent* event)
{
    if (sizingFrame_ > 0 && !sizingEdges_)
        unsetCursor();
    SurfaceWidget::leaveEvent(event);
}

namespace {

// The move by hand: follows the pointer on the hover poll until the left button is up.
struct ManualMove {
    QPointer<QWidget> window;
    QPoint grab;   // pointer position at the start
    QPoint origin; // window position at the start
    HoverTimer poll{[this] { Step(); }};

    static ManualMove& Get()
    {
        static ManualMove* move = new ManualMove; // polled to the end of the run
        return *move;
    }
    void Step()
    {
        if (window)
            window->move(origin + GetCursorPos() - grab);
        if (!window || (Pointer_Buttons() & vbLeftButton) == 0) {
            window = nullptr;
            poll.SetEnabled(false);
        }
    }
};

// The window system's move, until it takes the pointer: a release that still reaches
// the program came before it did, and cancels the move (else the window would follow
// the pointer until the next click).
class SystemMove : public QObject {
public:
    static void Watch(QWidget* window)
    {
        static SystemMove* watch = new SystemMove; // lives to the end of the run
        watch->window_ = window;
        qApp->installEventFilter(watch);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonPress) {
            qApp->removeEventFilter(this);
            if (type == QEvent::MouseButtonRelease)
                X11_CancelMove(window_);
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
};

// Whether the left button is still down: a tap is over before its press is handled.
bool LeftButtonStillDown()
{
    const int x11 = X11_ButtonsDown();
    return x11 < 0 ? (Pointer_Buttons() & vbLeftButton) != 0 : (x11 & kX11LeftButton) != 0;
}

} // namespace

void Window_StartSystemMove(QWidget* window)
{
    if (!window)
        return;
    window = window->window();
    // The press that started the drag must not keep the mouse for a control.
    ReleaseCapture();
    // The window manager's move ends with the left button's release only: another
    // button would leave the window following the pointer.
    if (!LeftButtonStillDown())
        return;
    if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove()) {
        SystemMove::Watch(window);
        return;
    }
    ManualMove& m = ManualMove::Get();
    m.window = window;
    m.grab = GetCursorPos();
    m.origin = window->pos();
    m.poll.SetEnabled(true);
}

void Window_ShowNormal(QWidget* window)
{
    X11_MapNormal(window);
    window->showNormal();
    window->raise();
    window->activateWindow();
    // Shown again before the window system's focus-out of its hiding was taken, Qt
    // still holds it as the focus window and takes the coming focus-in for no change:
    // the application's active window, cleared by the hide, would stay empty.
    if (QGuiApplication::focusWindow() == window->windowHandle() && QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

void Window_ShowNoActivate(QWidget* window)
{
    const bool was = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, was);
}
