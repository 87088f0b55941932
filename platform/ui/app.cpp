#include "platform/ui/app.h"

#include <cstdlib>

void UI_ChooseQtPlatform()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    if ((!platform || !*platform) && display && *display)
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}
