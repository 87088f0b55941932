/*
 * Shows a premultiplied copy of a DIB in a window that can be dragged by its surface. View_DrawDIB
 * checks the state, copies and converts the rows, then shows the window, or hides it when a
 * condition fails. An event filter on the main window hides the preview along with it; after that,
 * the preview waits for the next View_DrawDIB to appear again.
 */
#include "services/ui/view_window.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "platform/graphics/dib.h"
#include "platform/ui/form.h"
#include "services/options.h"
#include "services/ui/window_topmost.h"

bool g_bAlphaView = false;

void PremultiplyAlpha(uint8_t* pixels, size_t bytes)
{
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
        const unsigned a = pixels[i + 3];
        if (a == 255)
            continue;
        // Colour 200 at alpha 128 becomes 25600 / 255 = 100. No colour byte ends up above its
        // alpha, as the premultiplied image format requires.
        for (size_t c = 0; c < 3; ++c)
            pixels[i + c] = static_cast<uint8_t>(pixels[i + c] * a / 255);
    }
}

frmView::frmView()
{
    setWindowTitle(QString());
    resize(250, 260);
    SetWindowTopMost(this, g_Options.ViewOnTop ? -1 : 0);
    // Placed from the screen's bottom-right corner.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x() + screen.width() - 260, screen.y() + screen.height() - 320);
}

void frmView::SetMainWindow(QWidget* main)
{
    // The old window is released first, so it can no longer hide the preview. Passing null just
    // ends the watch.
    if (main_)
        main_->removeEventFilter(this);
    main_ = main;
    if (main_)
        main_->installEventFilter(this);
}

bool frmView::MainWindowShown() const
{
    // With no main window set, or after it is destroyed, the preview may show.
    return !main_ || (main_->isVisible() && !main_->isMinimized());
}

bool frmView::eventFilter(QObject* watched, QEvent* event)
{
    // A state change can also be a maximise or restore, so MainWindowShown decides whether to
    // hide.
    if (watched == main_ && (event->type() == QEvent::Hide || event->type() == QEvent::WindowStateChange) &&
        !MainWindowShown())
        hide();
    // The event is only observed; the main window still receives it.
    return false;
}

void frmView::View_DrawDIB(HDIB dib)
{
    const Dib* d = Dib_Get(dib);
    // The null test on d must precede the reads of its fields.
    if (!g_bAlphaView || !d || d->bpp != 32 || d->width <= 0 || d->height <= 0 || !MainWindowShown()) {
        hide();
        return;
    }
    // No bigger than the screen: the top-left part of a larger frame.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen->availableGeometry().size();
    const int w = std::min(d->width, std::max(room.width(), 1));
    const int h = std::min(d->height, std::max(room.height(), 1));
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        hide();
        return;
    }
    // The DIB's rows are bottom-up: top row y of the window is DIB row height - 1 - y.
    const size_t srcStride = static_cast<size_t>(d->width) * 4;
    // The stride spans the DIB's full width while only w pixels are copied, which cuts off the
    // right part of a wide frame. Premultiplying the copy leaves the DIB unchanged, so drawing it
    // again does not darken it.
    for (int y = 0; y < h; ++y) {
        uint8_t* row = picture.scanLine(y);
        std::copy_n(d->px.data() + static_cast<size_t>(d->height - 1 - y) * srcStride, static_cast<size_t>(w) * 4, row);
        PremultiplyAlpha(row, static_cast<size_t>(w) * 4);
    }
    SetPicture(std::move(picture));
    Window_ShowNoActivate(this);
}

void frmView::OnMouseDown(int16_t, int16_t, float, float)
{
    // A left-button drag moves the window, as a drag on a caption would.
    Window_StartSystemMove(this);
}

namespace {
frmView* g_view = nullptr;
}

frmView& frmView_Get()
{
    if (!g_view)
        g_view = new frmView;
    return *g_view;
}

void frmView_Unload()
{
    delete g_view;
    g_view = nullptr;
}
