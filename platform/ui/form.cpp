#include "platform/ui/form.h"

#include <QCloseEvent>
#include <QIcon>
#include <QPointer>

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
