/*
 * Carries the steps the editor pages have in common: a scoped busy flag, event wiring, picture
 * placement, file dialogs, the add loop, number fields and checked file access. Pages hand in
 * their controls and callbacks, and nothing is kept here between calls except the settings left in
 * the host's dlgOpen and dlgSave, which each ask sets again before showing. Where a file function
 * shows a message it also returns false or 0. A number field's text goes through the Change step,
 * which parses it, applies the floor and rewrites it.
 */
#include "editors/editor_kit.h"

#include <algorithm>
#include <cerrno>

#include <QObject>

#include "controls/drag_scroll.h"
#include "controls/open_dialog.h"
#include "controls/save_dialog.h"
#include "controls/style_button.h"
#include "formats/imagebuf.h"
#include "mainwindow/page_host.h"
#include "platform/ui/controls.h"
#include "platform/ui/surface_widget.h"
#include "resources/resources.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/options.h"
#include "services/work.h"

BusyGuard::BusyGuard(bool& flag, std::function<void()> enabling)
    : flag_(flag), before_(flag), enabling_(std::move(enabling))
{
    // The flag is set before the pass runs, so the pass already sees the page busy. With nested
    // guards the outer one saved false and the inner one true, so the inner end leaves true and
    // the outer end false.
    flag_ = true;
    if (enabling_)
        enabling_();
}

BusyGuard::~BusyGuard()
{
    flag_ = before_;
    if (enabling_)
        enabling_();
}

void Editor_BindPictureMouse(SurfaceWidget& picture, QObject& context, MouseHandler down, MouseHandler move,
                             MouseHandler up)
{
    // The context object is the receiver, so Qt drops these connections when it is destroyed. The
    // handlers get copies of the signal's reference arguments and cannot change them for another
    // receiver.
    QObject::connect(&picture, &SurfaceWidget::MouseDown, &context,
                     [down](int16_t& b, int16_t& s, float& x, float& y) { down(b, s, x, y); });
    QObject::connect(&picture, &SurfaceWidget::MouseMove, &context,
                     [move](int16_t& b, int16_t& s, float& x, float& y) { move(b, s, x, y); });
    QObject::connect(&picture, &SurfaceWidget::MouseUp, &context,
                     [up](int16_t& b, int16_t& s, float& x, float& y) { up(b, s, x, y); });
}

void Editor_BindDrop(SurfaceWidget& list, QObject& context, std::function<void(DataObject&)> drop)
{
    list.SetOLEDropMode(1);
    QObject::connect(&list, &SurfaceWidget::OLEDragDrop, &context,
                     [drop](DataObject& data, int32_t&, int16_t&, int16_t&, float&, float&) { drop(data); });
}

void Editor_BindOptionalClick(PageHost& f, const char* name, std::function<void()> click)
{
    // A layout without the button gives null here, and the call then does nothing.
    if (auto* button = f.Find<StyleButton>(name))
        QObject::connect(button, &StyleButton::Click, &f, std::move(click));
}

void Editor_SetButtonPictures(PageHost& f, std::initializer_list<ButtonPicture> pictures)
{
    for (const auto& p : pictures)
        f.Ctl<StyleButton>(p.name, p.index).SetPicture(LoadResPicture(p.picture));
}

FramePlace Editor_PlaceFrame(PictureBox& picture, const PictureBox& border, int fw, int fh)
{
    // A 600 x 400 frame in a 462 x 560 border gives a 600 x 560 picture: x may lie from -138 to 0,
    // y is 0, and the frame goes at 0, 80.
    const int bw = border.width(), bh = border.height();
    const int w = std::max(bw, fw), h = std::max(bh, fh);
    const int x0 = w > bw ? std::clamp(picture.x(), bw - w, 0) : 0;
    const int y0 = h > bh ? std::clamp(picture.y(), bh - h, 0) : 0;
    picture.SetBounds(x0, y0, w, h);
    picture.Cls();
    if (w > bw || h > bh) {
        picture.SetMouseIcon(Drag_Hands().open);
        picture.SetMousePointer(99);
    } else {
        picture.SetMousePointer(0);
    }
    return {w > fw ? (w - fw) / 2 : 0, h > fh ? (h - fh) / 2 : 0};
}

std::optional<std::string> Editor_AskOpen(PageHost& f, const std::string& filter, const std::string& name)
{
    f.dlgOpen->SetFlags(0x1000);
    f.dlgOpen->SetFilter(filter);
    f.dlgOpen->SetInitDir(g_Options.OpenDir);
    f.dlgOpen->SetFileName(name);
    if (!f.dlgOpen->Show())
        return std::nullopt;
    return f.dlgOpen->FileName();
}

std::optional<std::vector<std::string>> Editor_AskOpenMany(PageHost& f, const std::string& filter)
{
    f.dlgOpen->SetFlags(0x81200);
    f.dlgOpen->SetFilter(filter);
    f.dlgOpen->SetInitDir(g_Options.OpenDir);
    f.dlgOpen->SetFileName("");
    const bool chosen = f.dlgOpen->Show();
    // Put back before the result is tested, so a cancelled dialog restores the flags too.
    f.dlgOpen->SetFlags(0x1000);
    if (!chosen)
        return std::nullopt;
    return f.dlgOpen->FileNames();
}

std::optional<std::string> Editor_AskSave(PageHost& f, const std::string& filter, const std::string& name)
{
    f.dlgSave->SetFlags(2);
    f.dlgSave->SetFilter(filter);
    f.dlgSave->SetInitDir(g_Options.OpenDir);
    f.dlgSave->SetFileName(name);
    if (!f.dlgSave->Show())
        return std::nullopt;
    return f.dlgSave->FileName();
}

int32_t Editor_AddFiles(const std::vector<std::string>& paths, const AddFilesLoop& loop, const bool& closing)
{
    // closing is a reference read again before each file, so a close that arrives during the yield
    // ends the loop before the next add. The count n is taken once, so paths must not shrink
    // meanwhile.
    int32_t refused = 0;
    const size_t n = paths.size();
    for (size_t k = 0; k < n && !closing; ++k) {
        // A copy: the loop yields, and nothing it holds may change meanwhile.
        const std::string path = paths[k];
        // A dropped folder fails the first test and add is not called. Of three drops with one
        // folder and one bad picture, 1 is returned, though the label still counts to 3 / 3.
        if ((!loop.onlyFiles || FileExists(path)) && !loop.add(path))
            ++refused;
        if (loop.setInfo)
            loop.setInfo("|  " + loop.progress + std::to_string(k + 1) + " / " + std::to_string(n));
        Work_Yield();
    }
    if (loop.setInfo)
        loop.setInfo("|");
    return refused;
}

int32_t NumberField_Parse(const std::string& text)
{
    constexpr int64_t kLimit = 2147483647;
    bool negative = false, digits = false;
    int64_t value = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
            // Limiting the value at every digit keeps the next multiplication far inside 64 bits,
            // however long the text is. Other characters are skipped: "12-3" gives 123 and "-a5"
            // gives -5.
            value = std::min(kLimit, value * 10 + (c - '0'));
        } else if (c == '-' && !digits) {
            negative = true;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t NumberField_Change(TextBox& box, const NumberRule& rule)
{
    if (box.IsEmpty())
        box.SetText(rule.emptyText);
    const std::string text = box.Text();
    // The floor comes after the parse, so "0" under a floor of 1 is rewritten as "1". The
    // comparison below is between texts, so "007" becomes "7" although its value is the same.
    const int32_t value = std::max(rule.floor, NumberField_Parse(text));
    const std::string decimal = std::to_string(value);
    // The write raises Change again, which finds the text as it leaves it.
    if (decimal != text)
        box.SetText(decimal);
    return value;
}

int32_t NumberField_Spin(int32_t value, int32_t index, int32_t lower)
{
    // A typed value beyond a stop is left alone, not pulled back: 120000 stays 120000 on a step up
    // and becomes 119999 on a step down.
    if (index == 0 && value < kSpinMax)
        return value + 1;
    if (index == 1 && value > lower)
        return value - 1;
    return value;
}

void NumberField_Bind(TextBox& box)
{
    QObject::connect(&box, &TextBox::KeyPress, &box, [](int16_t& key) { Key_OnlyDigits(key); });
}

bool Editor_FramesFit(int64_t bytes, int64_t freed)
{
    std::string refusal;
    if (ImageBuf_Fits(bytes, refusal, freed))
        return true;
    Msg_Error(refusal);
    return false;
}

bool Editor_SaveResult(const std::string& path, bool ok, const ByteBuf& buf, const std::string& title)
{
    const bool made = ok && !buf.empty();
    // errno belongs to the write just tried; a call put between this and the message could replace
    // it.
    if (made && File_SaveBuf(path, buf))
        return true;
    // Only a write can find the disk full.
    Msg_WriteError(made ? errno : 0, title);
    return false;
}

bool Editor_LoadFile(const std::string& path, ByteBuf& buf, bool onlyTooLarge)
{
    int error = 0;
    // A file of no bytes counts as not read. When the chosen text is empty, false is returned
    // without a box.
    if (File_LoadBuf(path, buf, &error) > 0)
        return true;
    const std::string why = onlyTooLarge ? TooLargeText(error) : ReadErrorText(error);
    if (!why.empty())
        Msg_Error(why);
    return false;
}

HDIB Editor_ReadPNG(const std::string& path, bool* told)
{
    ByteBuf file;
    int error = 0;
    int32_t w = 0, h = 0;
    std::string refusal;
    // The size is read from the file's header and checked before any pixels are decoded. The
    // product is 64-bit because 30000 x 30000 x 4 already passes 32 bits. The refusal text, not
    // the returned bool, carries the outcome.
    if (FileExists(path) && File_LoadBuf(path, file, &error) == 0)
        refusal = TooLargeText(error);
    else if (VXGF_PictureSize(file.data(), file.size(), w, h) && Dib_SizeOk(w, h))
        ImageBuf_Fits(int64_t{w} * h * 4, refusal);  // the picture is held as a frame once taken
    if (!refusal.empty()) {
        Msg_Error(refusal);
        // Only ever set, never cleared, so the caller must start it at false.
        if (told)
            *told = true;
        return 0;
    }
    return VXGF_Read_PNG(file.data(), file.size());
}
