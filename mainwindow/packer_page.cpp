#include "mainwindow/packer_page.h"

#include "mainwindow/frm_main.h"

void PackerPage::Bind() {}

void PackerPage::Abort()
{
    run.abort = true;
    run.paused = false;
}
