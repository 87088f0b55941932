#include "platform/ui/alpha_window.h"

#include <QApplication>
#include <QPainter>
#include <QShowEvent>

AlphaWindow::AlphaWindow(QWidget* parent) : SurfaceWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void AlphaWindow::SetPicture(QImage picture)
{
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture_ = std::move(picture);
    resize(picture_.size());
    update();
}

void AlphaWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The picture's alpha replaces what the window had, so old frames leave nothing behind.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.drawImage(0, 0, picture_);
}

void AlphaWindow::showEvent(QShowEvent* event)
{
    if (QWidget* active = QApplication::activeWindow(); active != this)
        keepActive_ = active;
    SurfaceWidget::showEvent(event);
}

bool AlphaWindow::event(QEvent* event)
{
    // Some window systems activate every window shown or clicked: give it back.
    if (event->type() == QEvent::WindowActivate && keepActive_ && keepActive_->isVisible())
        keepActive_->activateWindow();
    return SurfaceWidget::event(event);
}
