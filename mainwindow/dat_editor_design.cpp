// The design rows of the DAT editor page.
#include "mainwindow/dat_editor_page.h"

void DatEditorPage::Design(DesignTable& table) {}
