#include "platform/ui/alpha_window.h"

#include <algorithm>
#include <vector>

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

QRegion AlphaWindow_SeenRegion(const QImage& picture)
{
    // Runs of alpha above 0, row by row; a row like the one above widens that band.
    std::vector<QRect> rects;
    size_t band = 0; // the first rectangle of the band above
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const size_t start = rects.size();
        for (int x = 0; x < picture.width();) {
            if (qAlpha(row[x]) == 0) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < picture.width() && qAlpha(row[x]) != 0)
                ++x;
            rects.emplace_back(left, y, x - left, 1);
        }
        const size_t n = rects.size() - start;
        const bool same = y > 0 && n > 0 && start - band == n && rects[band].bottom() == y - 1 &&
                          std::equal(rects.begin() + static_cast<std::ptrdiff_t>(band),
                                     rects.begin() + static_cast<std::ptrdiff_t>(start),
                                     rects.begin() + static_cast<std::ptrdiff_t>(start),
                                     [](const QRect& a, const QRect& b) { return a.left() == b.left() && a.right() == b.right(); });
        if (same) {
            for (size_t i = band; i < start; ++i)
                rects[i].setBottom(y);
            rects.resize(start);
        } else if (n > 0) {
            band = start;
        }
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

void AlphaWindow::SetPicture(QImage picture)
{
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture_ = std::move(picture);
    resize(picture_.size());
    // Only what is seen takes the mouse: the fully transparent pixels let it through.
    // A picture with nothing seen keeps a mask outside the window (an empty one is none).
    const QRegion seen = AlphaWindow_SeenRegion(picture_);
    setMask(seen.isEmpty() ? QRegion(-1, -1, 1, 1) : seen);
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
