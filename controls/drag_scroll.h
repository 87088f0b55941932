// Drag-scrolling of a picture larger than its border, shared by the viewer and the
// editors' pictures: the left button grabs the surface (closed hand) and moves it
// inside its border, never showing the border's background beside a picture larger
// than it; a surface no larger than the border does not move in that direction.
//
// The surface's drawing routine sets the open hand as its MouseIcon with pointer 99
// while the picture exceeds the border; these handlers change only the icon, so the
// hands are seen only then.
#pragma once

#include <cstdint>

#include "platform/ui/picture.h"

class SurfaceWidget;

// Where the left button went down, in the surface's own pixels; 0, 0 between drags.
struct DragPoint {
    int32_t x = 0, y = 0;
};

// The hand cursors of the drawing surfaces (loaded once from the resources).
struct DragHands {
    Picture open, closed;
};
const DragHands& Drag_Hands();

// One axis of a move: the surface at pos of size size in a border of inner size
// border, asked to go to wanted. Follows the pointer while the border stays covered;
// else stops with its near edge at 0 or its far edge at the border's far edge; a
// surface no larger than the border stays.
int32_t Drag_Axis(int32_t pos, int32_t wanted, int32_t size, int32_t border);

// The three mouse handlers; only the left button alone acts. x, y are in the
// surface's coordinates; the border is the surface's container.
void Drag_MouseDown(SurfaceWidget& surface, DragPoint& drag, int16_t button, float x, float y);
// True when the surface moved.
bool Drag_MouseMove(SurfaceWidget& surface, const SurfaceWidget& border, const DragPoint& drag, int16_t button,
                    float x, float y);
// True for a left-button release (the viewer then gives the focus back to the browser).
bool Drag_MouseUp(SurfaceWidget& surface, DragPoint& drag, int16_t button);
