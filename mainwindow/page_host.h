// The window as the editor pages see it: what a page asks of the shell (its controls
// and timers by name, the dialogs, the closing flag, the page buttons, the viewer's
// frames), so that editors/ needs no frmMain. The shell (frmMain) implements it.
#pragma once

#include <cstdint>
#include <string>

#include "mainwindow/page.h"
#include "platform/ui/form.h"

class ColorDialog;
class FolderDialog;
class GaiEditorPage;
class IntervalTimer;
class OpenDialog;
class SaveDialog;
struct HandoffSource;

class PageHost : public Form {
public:
    using Form::Form;

    // The control of the design by name (and index of a control array); nullptr when
    // there is none or it is not a T.
    virtual QWidget* Find(const std::string& name, int index = -1) const = 0;
    template <class T>
    T* Find(const std::string& name, int index = -1) const
    {
        return qobject_cast<T*>(Find(name, index));
    }
    // As Find, stopping the program when the control is missing.
    template <class T>
    T& Ctl(const std::string& name, int index = -1) const
    {
        T* control = Find<T>(name, index);
        if (!control)
            MissingControl(name, index);
        return *control;
    }
    // The timer by name, stopping the program when it is missing.
    virtual IntervalTimer& Tmr(const std::string& name) const = 0;
    // Shows a page as its page button does.
    virtual void SelectPage(int32_t page) = 0;
    // The viewer's preview, read afresh at every step of a hand-off.
    virtual HandoffSource ViewerFrames() const = 0;
    // The GAI editor, which takes the animation builder's frames.
    virtual GaiEditorPage& GaiEditor() = 0;

    // A close came while an operation yields: loops stop, the shut-down follows.
    bool m_bClosing = false;
    // The dialogs all pages share.
    OpenDialog* dlgOpen = nullptr;
    SaveDialog* dlgSave = nullptr;
    FolderDialog* dlgFolder = nullptr;
    ColorDialog* dlgColor = nullptr;

protected:
    [[noreturn]] virtual void MissingControl(const std::string& name, int index) const = 0;
};

// An editor page: it reaches the window through the host only, as f.
class HostedPage : public PagePart {
public:
    HostedPage(PageHost& host, int pageIndex) : PagePart(pageIndex), f(host) {}

protected:
    PageHost& f;
};
