// Keeps a window above all others, or lets it go.
#pragma once

#include <cstdint>

class QWidget;

// Flag -1 (True): above all others; 0 (False): normal; any other value: nothing.
// The window keeps its size, place and activation.
void SetWindowTopMost(QWidget* window, int16_t flag);
