// The design rows of archive browsing in the browser's PKG view.
#include "mainwindow/archive_browser.h"

void ArchiveBrowser::Design(DesignTable& table) {}
