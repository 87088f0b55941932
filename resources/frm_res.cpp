/*
 * Fills a global set of skin pictures by resource name and empties it again; an unknown name
 * leaves its picture empty without an error.
 */
#include "resources/frm_res.h"

#include "resources/resources.h"

FrmRes frmRes;

void FrmRes::Load()
{
    // The first entry spells out std::pair because the list's element type is deduced from it.
    for (auto [picture, name] : {std::pair{&imgCaption, "imgCaption"}, {&imgFrameLeft, "imgFrameLeft"},
                                 {&imgFrameRight, "imgFrameRight"}, {&imgFrameBottom, "imgFrameBottom"},
                                 {&imgMin1, "imgMin1"}, {&imgMin2, "imgMin2"}, {&imgMinT1, "imgMinT1"},
                                 {&imgMinT2, "imgMinT2"}, {&imgClose1, "imgClose1"}, {&imgClose2, "imgClose2"},
                                 {&imgToolButton, "imgToolButton"}, {&imgTab, "imgTab"}, {&imgPlay, "imgPlay"},
                                 {&imgStop, "imgStop"}})
        *picture = LoadResPicture(name);
}

// LoadResPicture's cache keeps its own entries, so a later Load decodes nothing again.
void FrmRes::Unload() { *this = FrmRes{}; }
