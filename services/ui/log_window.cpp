/*
 * Builds the log window in code and hands out one shared instance, created on demand and dropped
 * on unload. The text box is the only store of the lines, so clearing it empties the log.
 */
#include "services/ui/log_window.h"

#include <limits>

#include <QGuiApplication>
#include <QScreen>

frmLog::frmLog()
{
    SetCaption("Отчет");
    SetBorderStyle(vbFixedToolWindow);
    SetClientSize(350, 200);
    SetHideOnClose(true);
    txtLog = new TextBox(this, true);
    txtLog->setGeometry(-2, -2, 354, 204);
    // Placed from the screen's bottom-right corner.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // MoveTwips takes twips, so the screen's pixel size is converted before the offsets come off.
    MoveTwips(screen.width() * kTwipsPerPixel - 5400, screen.height() * kTwipsPerPixel - 4050);
}

void frmLog::AddLine(const std::string& text)
{
    txtLog->AppendText(txtLog->IsEmpty() ? text : "\r\n" + text);
    // The caret at the end scrolls the last line into view.
    txtLog->SetSelStart(std::numeric_limits<int>::max());
}

void frmLog::Clean() { txtLog->SetText(""); }

namespace {
frmLog* g_log = nullptr;
}

frmLog& frmLog_Get()
{
    if (!g_log)
        g_log = new frmLog;
    return *g_log;
}

void frmLog_Unload()
{
    // References obtained from frmLog_Get dangle after this; fetch a new one instead of keeping
    // it.
    delete g_log;
    g_log = nullptr;
}
