// The design rows of the GAI editor page.
#include "editors/gai_editor_page.h"

void GaiEditorPage::Design(DesignTable& table) {}
