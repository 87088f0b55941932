// The design rows of the HAI editor page.
#include "editors/hai_editor_page.h"

void HaiEditorPage::Design(DesignTable& table) {}
