#include "mainwindow/unpacker_page.h"

#include "mainwindow/frm_main.h"

void UnpackerPage::Bind() {}

void UnpackerPage::Abort()
{
    run.abort = true;
    run.paused = false;
}
