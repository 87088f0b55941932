#include "editors/anim_builder_page.h"

#include "mainwindow/frm_main.h"

void AnimBuilderPage::Bind() {}
