// The picture store of the main window's skin and its buttons' pictures: loaded at start,
// unloaded at exit, never shown.
#pragma once

#include "platform/ui/picture.h"

struct FrmRes {
    // Caption bar and frame: the active look on top, the inactive one below.
    Picture imgCaption, imgFrameLeft, imgFrameRight, imgFrameBottom;
    // Caption buttons, 4 state frames each: "1" the active look, "2" the inactive one.
    Picture imgMin1, imgMin2, imgMinT1, imgMinT2, imgClose1, imgClose2;
    Picture imgToolButton, imgTab;  // button skins, 4 state frames
    Picture imgPlay, imgStop;       // the play buttons' pictures, magenta keyed

    void Load();
    void Unload();
};

extern FrmRes frmRes;
