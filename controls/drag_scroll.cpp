/*
 * Mouse down records the grab point, a move turns the pointer's offset from it into a new position
 * that Drag_Axis limits on each axis, and mouse up clears the point. The caller keeps one
 * DragPoint and hands it to all three.
 */
#include "controls/drag_scroll.h"

#include "platform/ui/input.h"
#include "platform/ui/surface_widget.h"
#include "resources/resources.h"
#include "services/buffers.h"

const DragHands& Drag_Hands()
{
    static const DragHands hands{LoadResPicture("HAND_OPEN"), LoadResPicture("HAND_CLOSED")};
    return hands;
}

int32_t Drag_Axis(int32_t pos, int32_t wanted, int32_t size, int32_t border)
{
    // Summed in 64 bits so that a far-off wanted cannot overflow. With size 300 and border 200,
    // wanted -40 is kept (end 260), 15 gives 0, and -130 (end 170) gives -100.
    const int64_t end = static_cast<int64_t>(wanted) + size;
    if (wanted <= 0 && end + 1 > border)
        return wanted;
    if (wanted > 0 && size > border)
        return 0;
    if (end < border && size > border)
        return border - size;
    return pos;
}

void Drag_MouseDown(SurfaceWidget& surface, DragPoint& drag, int16_t button, float x, float y)
{
    if (button != vbLeftButton)
        return;
    surface.SetMouseIcon(Drag_Hands().closed);
    drag.x = RoundEven(x);
    drag.y = RoundEven(y);
}

bool Drag_MouseMove(SurfaceWidget& surface, const SurfaceWidget& border, const DragPoint& drag, int16_t button,
                    float x, float y)
{
    if (button != vbLeftButton)
        return false;
    // Read afresh on each move, since the last move also shifted the origin that x and y are
    // measured from.
    const int32_t left = surface.x(), top = surface.y();
    // x, y are measured in the moving surface, so the point pressed stays under the pointer.
    const int32_t newLeft = RoundEven(static_cast<double>(left) + x - drag.x);
    const int32_t newTop = RoundEven(static_cast<double>(top) + y - drag.y);
    const int32_t l = Drag_Axis(left, newLeft, surface.width(), border.ScaleWidth());
    const int32_t t = Drag_Axis(top, newTop, surface.height(), border.ScaleHeight());
    if (l == left && t == top)
        return false;
    surface.move(l, t);
    return true;
}

bool Drag_MouseUp(SurfaceWidget& surface, DragPoint& drag, int16_t button)
{
    if (button != vbLeftButton)
        return false;
    surface.SetMouseIcon(Drag_Hands().open);
    drag = DragPoint{};
    return true;
}
