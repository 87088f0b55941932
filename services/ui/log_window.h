// The log window: a small tool window of text lines in which the GAI check writes
// its findings. Closing it only hides it, so later lines stay safe.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class frmLog : public Form {
    Q_OBJECT
public:
    frmLog();

    // Appends a line (a CR LF before it unless the log is empty) and shows the last line.
    void AddLine(const std::string& text);
    void Clean();
    std::string Text() const { return txtLog->Text(); }

private:
    TextBox* txtLog;
};

// The one log window, made on first use.
frmLog& frmLog_Get();
// Unloads it (at exit); the next frmLog_Get makes a new one.
void frmLog_Unload();
