// The design rows of the browser column: views, path box, up and root, the file list.
#include "mainwindow/browser.h"

void Browser::Design(DesignTable& table) {}
