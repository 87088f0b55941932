// The design rows of the GI creator page.
#include "editors/gi_creator_page.h"

void GICreatorPage::Design(DesignTable& table) {}
