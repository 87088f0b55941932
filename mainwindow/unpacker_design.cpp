// The design rows of the PKG unpacker page.
#include "mainwindow/unpacker_page.h"

void UnpackerPage::Design(DesignTable& table) {}
