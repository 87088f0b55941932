// The floating preview: a borderless window that shows the current 32-bit frame with
// its real transparency over whatever lies behind it (the alpha view).
#pragma once

#include <cstddef>
#include <cstdint>

#include <QPointer>

#include "platform/graphics/vxgf.h"
#include "platform/ui/alpha_window.h"

// The alpha view is on; set by the main window's alpha-view button.
extern bool g_bAlphaView;

class frmView : public AlphaWindow {
    Q_OBJECT
public:
    frmView();

    // Shows a 32-bit DIB at its own size, without activation, while the alpha view is
    // on; hides the window for any other DIB (0, empty, not 32-bit), with the alpha
    // view off, and while the main window is hidden or minimised.
    void View_DrawDIB(HDIB dib);
    // The main window, which the preview never shows without; it hides with it.
    void SetMainWindow(QWidget* main);

protected:
    void OnMouseDown(int16_t button, int16_t shift, float x, float y) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MainWindowShown() const;
    QPointer<QWidget> main_;
};

// The one floating preview, made (and placed) on first use.
frmView& frmView_Get();
// Unloads it (at exit); the next frmView_Get makes a new one.
void frmView_Unload();

// Premultiplies 4-byte pixels (blue, green, red, alpha) in place: alpha 0 makes the
// colour black, alpha 1 to 254 scales each colour byte by alpha / 255 (truncated).
void PremultiplyAlpha(uint8_t* pixels, size_t bytes);
