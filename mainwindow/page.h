// The shared face of the main window's pages and of the browser's parts: frmMain
// calls these for every part, whatever it holds. The shell's own parts reach the
// whole window (Page); the editor pages reach it through mainwindow/page_host.h.
#pragma once

#include <cstdint>

#include "mainwindow/design.h"

class frmMain;

// PageIndex of the page buttons.
enum PageIndexValue : int32_t {
    kPageViewer = 0,
    kPageGICreator = 1,
    kPageGAIEditor = 2,
    kPageHAIEditor = 3,
    kPageAnimBuilder = 4,
    kPageDATEditor = 5,
    kPageUnPacker = 6,
    kPagePacker = 7,
    kPageSettings = 8,
    kPageCount = 9,
};

class PagePart {
public:
    // pageIndex: the PageIndex of the page (0 viewer ... 8 settings), -1 for a part
    // of the browser column.
    explicit PagePart(int pageIndex) : pageIndex_(pageIndex) {}
    virtual ~PagePart() = default;
    PagePart(const PagePart&) = delete;
    PagePart& operator=(const PagePart&) = delete;

    int PageIndex() const { return pageIndex_; }

    // Adds the part's rows to the design table, before any control exists.
    virtual void Design(DesignTable& table) {}
    // Takes the part's controls by name and connects their events; every control
    // of the table exists by then.
    virtual void Bind() {}
    // The layout pass at start-up (after the shell's first resize).
    virtual void Layout() {}
    // The page's area changed size: what the anchors of the design cannot do.
    virtual void Resized() {}
    // Redraws the page's picture (GlobalDraw reaches the page shown).
    virtual void Redraw() {}
    // Sets every command of the page from its state (busy, counts, playback).
    virtual void UpdateEnabling() {}
    // A long operation of the page is running (it yields to the message loop).
    virtual bool Busy() const { return false; }
    // Shut-down asks before anything happens; false keeps the program open.
    virtual bool QueryUnload() { return true; }
    // Shut-down: stop what runs (abort flags, pause released). Nothing is freed yet.
    virtual void Abort() {}
    // Shut-down, once nothing runs any more: release the page's resources.
    virtual void Unload() {}

private:
    int pageIndex_;
};

// A part of the shell: it reaches the window and the other parts as f.
class Page : public PagePart {
public:
    Page(frmMain& form, int pageIndex) : PagePart(pageIndex), f(form) {}

protected:
    frmMain& f;
};
