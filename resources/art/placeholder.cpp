// A picture that proves the embedding works end to end.
#include "resources/art/art.h"
#include "resources/art/palette.h"

ART_PICTURE({"NULL", 16, 16, 1, false, true, "LoadResIcons (blank page)", [](QImage& img) {
                 img.fill(Qt::transparent);
                 for (int y = 1; y < 15; ++y)
                     for (int x = 3; x < 13; ++x)
                         img.setPixel(x, y, (x == 3 || x == 12 || y == 1 || y == 14) ? 0xFF808080u : 0xFFFFFFFFu);
             }});
