// The design rows of the PKG packer page.
#include "mainwindow/packer_page.h"

void PackerPage::Design(DesignTable& table) {}
