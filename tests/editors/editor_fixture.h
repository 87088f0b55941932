// The main window's fixture with what every editor page's tests ask of it.
#pragma once

#include <string>

#include "formats/imagebuf.h"
#include "mainwindow/main_window_fixture.h"
#include "platform/ui/controls.h"
#include "support/picture_files.h"

class EditorTest : public MainWindowTest {
protected:
    // A PNG file of the picture in the test folder; its path.
    std::string Png(const std::string& name, const ImageBuf& picture)
    {
        const std::string path = root / name;
        SaveBytes(path, WrittenPicture(true, picture.Width, picture.Height, picture.Buf));
        return path;
    }
    TextBox& Txt(const char* name) { return C<TextBox>(name); }
    bool Enabled(const char* name, int index = -1) { return f().Find(name, index)->isEnabled(); }
};
