#include "mainwindow/browser.h"

#include "mainwindow/frm_main.h"

void Browser::Bind() {}

void Browser::lstFiles_DblClick() {}
