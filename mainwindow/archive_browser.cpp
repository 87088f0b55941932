#include "mainwindow/archive_browser.h"

#include "mainwindow/frm_main.h"

void ArchiveBrowser::Bind() {}
