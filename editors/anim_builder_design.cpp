// The design rows of the animation builder page.
#include "editors/anim_builder_page.h"

void AnimBuilderPage::Design(DesignTable& table) {}
