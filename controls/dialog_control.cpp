/*
 * Holds every dialog control hidden at one fixed size.
 */
#include "controls/dialog_control.h"

DialogControl::DialogControl(QWidget* parent) : UserControl(parent)
{
    resize(kSizeTwips / kTwipsPerPixel, kSizeTwips / kTwipsPerPixel);
    hide();
}

void DialogControl::OnResize()
{
    const int side = kSizeTwips / kTwipsPerPixel;
    // resize() leads back here; the check ends that loop.
    if (width() != side || height() != side)
        resize(side, side);
    UserControl::OnResize();
}
