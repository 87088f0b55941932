// The design rows of the viewer: toolbar, picture, status line, playback, zoom and export.
#include "mainwindow/viewer_page.h"

void ViewerPage::Design(DesignTable& table) {}
