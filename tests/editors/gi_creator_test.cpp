/*
 * Drives the page that builds GI files from a PNG, from a picture handed over by the viewer or
 * from an existing GI, and checks the bytes written, the state of the controls and the messages
 * shown. The tests call the page's click handlers while the fixture's dialogs answer with a
 * prepared path, so the answer has to be set before the handler runs. Expected bytes come from
 * calling the encoder directly with the same picture, start, type and class. A loaded source
 * survives saves, failed ones included, so several tests load once and save repeatedly. Start()
 * has to run before the page is touched.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>

#include "editor_fixture.h"
#include "controls/check_box.h"
#include "controls/option_button.h"
#include "controls/style_button.h"
#include "formats/gi_decode.h"
#include "formats/gi_encode.h"
#include "platform/ui/controls.h"
#include "services/files.h"
#include "support/gi_stream.h"
#include "support/picture_files.h"
#include "support/picture_of.h"
#include "support/render_png.h"
#include "support/yield_injector.h"

namespace {

// 40 x 30 with a clear margin around an opaque block at x 5..34, y 4..25.
const ImageBuf kMargin = PictureOf(40, 30, [](int x, int y) -> uint32_t {
    // The factors keep each channel below 256, so none spills into its neighbour: x * 6 ends at
    // 204 and y * 8 at 200.
    return x >= 5 && x < 35 && y >= 4 && y < 26 ? 0xFF000000u | static_cast<uint32_t>(x * 6 << 16 | y * 8 << 8 | 90) : 0;
});
// x + 7 * y differs for each of the 24 pixels, since x stays below 7. The largest sum is 5 + 21 =
// 26, which fits into the low byte 0x30, so alpha stays 0xFF.
const ImageBuf kOpaque = PictureOf(6, 4, [](int x, int y) { return 0xFF102030u + static_cast<uint32_t>(x + 7 * y); });
// Partial alpha in the middle, opaque and clear pixels around it.
const ImageBuf kPartial = PictureOf(8, 6, [](int x, int y) -> uint32_t {
    if (x == 0)
        return 0;
    // Columns 1 to 3 are opaque and 4 to 7 have alpha 0x80, which together with the clear column 0
    // makes the picture class 2.
    return (x < 4 ? 0xFF000000u : 0x80000000u) | static_cast<uint32_t>(x * 30 << 16 | y * 40);
});

// Shared helpers for the page. They go through the handlers a user would trigger, and compare
// against streams encoded without the page.
class GICreatorTest : public EditorTest {
protected:
    GICreatorPage& g() { return f().gicr; }

    // Writes the bytes under the test's folder and returns the full path, so it can be nested in a
    // call that opens the file.
    std::string File(const std::string& name, const ByteBuf& bytes)
    {
        const std::string path = root / name;
        SaveBytes(path, bytes);
        return path;
    }
    void OpenPng(const std::string& path)
    {
        dialogs.openAnswer = {path};
        g().cmdGICR_OpenPNG_Click();
    }
    void OpenGi(const std::string& path)
    {
        dialogs.openAnswer = {path};
        g().cmdGICR_OpenGI_Click();
    }
    void Create(const std::string& path)
    {
        dialogs.saveAnswer = path;
        g().cmdGICR_CreateGI_Click();
    }
    // The picture as the viewer would hand it over.
    bool FromView(const ImageBuf& picture, const std::string& name = "view")
    {
        // The handle belongs to this helper and is freed right after the hand-off, so whatever a
        // test checks later has to work without it.
        const HDIB dib = ImageBuf_ToDIB(picture);
        const bool taken = g().GICR_LoadFromView(dib, name);
        VXGF_DIB_Free(dib);
        return taken;
    }
    XP_OptionButton& Opt(const char* name, int index) { return C<XP_OptionButton>(name, index); }
    // "1" for each enabled option of the array.
    std::string Enables(const char* name, int count)
    {
        // Position in the string is the option's index: "1011100" means 0, 2, 3 and 4 are enabled
        // while 1, 5 and 6 are not.
        std::string s;
        for (int i = 0; i < count; ++i)
            s += Enabled(name, i) ? '1' : '0';
        return s;
    }
    // The state with no source: neither source flag is set, saving and cleaning are disabled, and
    // the size label is down to its bare separator.
    void ExpectEmpty()
    {
        EXPECT_FALSE(g().m_bGICRImage);
        EXPECT_FALSE(g().m_bGICRGIFile);
        EXPECT_EQ(g().m_lGICRWidth, 0);
        EXPECT_FALSE(Enabled("cmdGICR_CreateGI"));
        EXPECT_FALSE(Enabled("cmdGICR_Clean"));
        EXPECT_EQ(C<Label>("lblGICR_Size").Caption(), "|");
    }
    // The picture is taken by value because the start coordinates are written into it, which
    // leaves shared constants such as kMargin untouched for the next test.
    static ByteBuf Encoded(ImageBuf picture, int32_t x, int32_t y, int32_t type, int32_t transType, bool crop)
    {
        picture.StartX = x;
        picture.StartY = y;
        ByteBuf out;
        GI_Create(out, picture, type, transType, crop);
        return out;
    }
    // The stream's box fields: the header's four and those of each held layer entry.
    static std::vector<size_t> BoxOffsets(const ByteBuf& gi)
    {
        // Order is left, top, right, bottom, so offsets divisible by 8 hold x values and the
        // others y values. The layer entries keep the same pattern.
        std::vector<size_t> at = {8, 12, 16, 20};
        const int32_t n = Buf_ReadLong(gi, 44);
        // The declared count may exceed what the stream holds, so the walk also ends at the first
        // entry that does not fit whole. Widening k before the multiplication keeps a large count
        // from overflowing 32 bits.
        for (int32_t k = 0; k < n && 64 + 32 * static_cast<size_t>(k) + 32 <= gi.size(); ++k)
            for (size_t v = 0; v < 4; ++v)
                at.push_back(64 + 32 * static_cast<size_t>(k) + 8 + 4 * v);
        // Entry 0 gives 72, 76, 80 and 84, entry 1 gives 104, 108, 112 and 116.
        return at;
    }
};

TEST_F(GICreatorTest, AClassOnePngBecomesATypeOneGiAtTheStartCoordinates)
{
    Start();
    // Source and output both lie in this folder, so the remembered folder has to be the same after
    // the save.
    g_Options.OpenDir = root.path();
    OpenPng(Png("ship.png", kMargin));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].filters.front().first, "PNG файлы (*.png)");
    EXPECT_TRUE(g().m_bGICRImage);
    EXPECT_EQ(g().m_sGICRFile, root / "ship.png");
    // Class 1 means opaque and fully clear pixels with nothing between; a fully opaque picture is
    // class 0 and one with partial alpha class 2.
    EXPECT_EQ(g().m_lGICRTransType, 1);
    // A new picture starts with its class as the GI type.
    EXPECT_EQ(g().m_lGICRType, 1);
    EXPECT_TRUE(Opt("optGICR_GIType", 1).Value());
    EXPECT_TRUE(Opt("optGICR_Color", 0).Value());
    EXPECT_FALSE(Opt("optGICR_Color", 1).Value());
    EXPECT_EQ(Enables("optGICR_GIType", 7), "1111100");
    EXPECT_TRUE(Enabled("chkGICR_CropNull"));
    EXPECT_EQ(C<Label>("lblGICR_Size").Caption(), "|  40 x 30");
    EXPECT_TRUE(messages.shown.empty());

    Txt("txtGICR_StartX").SetText("10");
    Txt("txtGICR_StartY").SetText("20");
    Create(root / "out.gi");
    ASSERT_EQ(dialogs.saved.size(), 1u);
    // The suggested name is the source's, without folder and extension.
    EXPECT_EQ(dialogs.saved[0].fileName, "ship");
    EXPECT_EQ(dialogs.saved[0].filters.front().first, "GI файлы (*.gi)");
    EXPECT_TRUE(messages.shown.empty());
    // The label carries a progress text during the encode and has to be blank again afterwards.
    EXPECT_EQ(C<Label>("lblGICR_Info").Caption(), "");
    const ByteBuf file = FileBytes(root / "out.gi");
    EXPECT_EQ(Buf_ReadLong(file, 40), 1);
    // The right and bottom edges are exclusive: 10 + 40 = 50 and 20 + 30 = 50. The header box
    // covers the whole picture even though the layers are cropped.
    EXPECT_EQ((std::vector<int32_t>{Buf_ReadLong(file, 8), Buf_ReadLong(file, 12), Buf_ReadLong(file, 16),
                                    Buf_ReadLong(file, 20)}),
              (std::vector<int32_t>{10, 20, 50, 50}));
    EXPECT_EQ(file, Encoded(g().m_GICRLayers[0], 10, 20, 1, 1, true));
    // Both sides go through encoding and reading, so whatever the format does to colours counts
    // equally. Starting from kMargin rather than the page's layer also covers the loading of the
    // PNG.
    ImageBuf read, want;
    GI_Read(read, file, 0);
    GI_Read(want, Encoded(kMargin, 10, 20, 1, 1, true), 0);
    EXPECT_EQ(read.Buf, want.Buf);
    EXPECT_EQ(read.Width, 40);
    // The layers are cut to the block and lie where the same picture at 0, 0 has them, moved.
    const ByteBuf atOrigin = Encoded(kMargin, 0, 0, 1, 1, true);
    // The first layer covers the opaque block alone: left 5 + 10, top 4 + 20, right 35 + 10,
    // bottom 26 + 20.
    EXPECT_EQ((std::vector<int32_t>{Buf_ReadLong(file, 72), Buf_ReadLong(file, 76), Buf_ReadLong(file, 80),
                                    Buf_ReadLong(file, 84)}),
              (std::vector<int32_t>{15, 24, 45, 46}));
    const int32_t layers = Buf_ReadLong(file, 44);
    ASSERT_GE(layers, 1);
    for (int32_t k = 0; k < layers; ++k)
        for (int v = 0; v < 4; ++v) {
            const int32_t at = 64 + 32 * k + 8 + 4 * v;
            // Even v is an x edge and moves by 10, odd v is a y edge and moves by 20.
            EXPECT_EQ(Buf_ReadLong(file, at), Buf_ReadLong(atOrigin, at) + (v % 2 ? 20 : 10)) << k << " " << v;
        }
    EXPECT_EQ(g_Options.OpenDir, root.path());
    // The source stays: the same picture can be saved again.
    EXPECT_TRUE(g().m_bGICRImage);
    EXPECT_TRUE(Enabled("cmdGICR_CreateGI"));
}

TEST_F(GICreatorTest, AGiFileSavedAtItsOwnPlaceIsTheSameFileAndElsewhereOnlyItsBoxesMove)
{
    Start();
    // The loop below shrinks the layer's box by one pixel on each side. Had the page copied the
    // header's box into the layer instead of shifting each field, the comparison would show it.
    ByteBuf type4 = Encoded(kPartial, 7, 9, 4, 2, true);
    // A layer box other than the header's.
    for (int v = 0; v < 4; ++v)
        gi_test::Put32(type4, 72 + 4 * v, Buf_ReadLong(type4, 72 + 4 * v) + (v < 2 ? 1 : -1));
    // One file for each type from 0 to 5, with different starts. The one at -40 makes a negative
    // coordinate pass through the text field unharmed.
    const struct {
        const char* name;
        ByteBuf bytes;
    } kFiles[] = {
        {"t0.gi", Encoded(kOpaque, 3, 4, 0, 0, true)},
        {"t1.gi", Encoded(kMargin, -40, 12, 1, 1, true)},
        {"t2.gi", Encoded(kPartial, 100, 200, 2, 2, true)},
        {"t3.gi", Encoded(kPartial, 0, 0, 3, 2, true)},
        {"t4.gi", type4},
        {"t5.gi", gi_test::Gi(5, 11, 12, 3, 2, {{11, 12, 3, 2, {1, 2, 3, 4, 5, 6}}})},
    };
    for (const auto& file : kFiles) {
        SCOPED_TRACE(file.name);
        ASSERT_FALSE(file.bytes.empty());
        OpenGi(File(file.name, file.bytes));
        ASSERT_TRUE(g().m_bGICRGIFile);
        EXPECT_FALSE(g().m_bGICRImage);
        // The field is filled from the file's header, so saving without touching it means a shift
        // of zero and identical bytes.
        EXPECT_EQ(Txt("txtGICR_StartX").Text(), std::to_string(Buf_ReadLong(file.bytes, 8)));
        Create(root / "same.gi");
        EXPECT_EQ(FileBytes(root / "same.gi"), file.bytes);

        // The shift is counted from the file's own start. For t1.gi at -40, 12 it is dx = 65 and
        // dy = -9.
        const int32_t dx = 25 - Buf_ReadLong(file.bytes, 8), dy = 3 - Buf_ReadLong(file.bytes, 12);
        Txt("txtGICR_StartX").SetText("25");
        Txt("txtGICR_StartY").SetText("3");
        Create(root / "moved.gi");
        const ByteBuf moved = FileBytes(root / "moved.gi");
        ASSERT_EQ(moved.size(), file.bytes.size());
        const std::vector<size_t> boxes = BoxOffsets(file.bytes);
        // Walks the whole file in 32-bit steps, so a change outside the box fields is caught as
        // well as a wrong shift inside them.
        for (size_t at = 0; at + 4 <= moved.size(); at += 4) {
            const bool box = std::find(boxes.begin(), boxes.end(), at) != boxes.end();
            const int32_t shift = !box ? 0 : (at % 8 == 0 ? dx : dy);
            EXPECT_EQ(Buf_ReadLong(moved, at), Buf_ReadLong(file.bytes, at) + shift) << at;
        }
        // Masking the low two bits rounds the size down to a multiple of 4. This compares the up
        // to three bytes the 32-bit walk leaves over.
        EXPECT_TRUE(std::equal(moved.begin() + (moved.size() & ~size_t{3}), moved.end(),
                               file.bytes.begin() + (moved.size() & ~size_t{3})));
        // Saving again writes the same moved file.
        Create(root / "again.gi");
        // The shift must be applied to the bytes as read and not pile up: a second save that
        // started from the moved box would end up further away.
        EXPECT_EQ(FileBytes(root / "again.gi"), moved);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(GICreatorTest, AGiFileShowsItsTypeAndOnlyTheCoordinatesAndViewsChange)
{
    Start();
    OpenGi(File("five.gi", gi_test::Gi(5, 1, 2, 3, 2, {{1, 2, 3, 2, {1, 2, 3, 4, 5, 6}}})));
    ASSERT_TRUE(g().m_bGICRGIFile);
    EXPECT_TRUE(Opt("optGICR_GIType", 5).Value());
    EXPECT_FALSE(Opt("optGICR_GIType", 0).Value());
    EXPECT_EQ(g().m_lGICRType, 5);
    // The type of a loaded GI cannot be chosen, because saving only moves the boxes and encodes
    // nothing anew.
    EXPECT_EQ(Enables("optGICR_GIType", 7), "0000000");
    EXPECT_FALSE(Enabled("chkGICR_CropNull"));
    EXPECT_TRUE(Enabled("txtGICR_StartX"));
    EXPECT_TRUE(Enabled("cmdGICR_StartY", 1));
    EXPECT_TRUE(Enabled("cmdGICR_CreateGI"));

    // A type-0 file with transparency shows its class; the saved bytes keep type 0.
    const ByteBuf zero = Encoded(kPartial, 0, 0, 0, 2, true);
    OpenGi(File("zero.gi", zero));
    EXPECT_EQ(Buf_ReadLong(zero, 40), 0);
    // Partial alpha puts the file in class 2, so option 2 is selected although the header says 0.
    EXPECT_TRUE(Opt("optGICR_GIType", 2).Value());
    EXPECT_FALSE(Opt("optGICR_GIType", 5).Value());
    EXPECT_EQ(g().m_lGICRType, 2);
    Create(root / "zero_again.gi");
    EXPECT_EQ(FileBytes(root / "zero_again.gi"), zero);
}

TEST_F(GICreatorTest, AHugeLayerCountMovesOnlyTheEntriesOfTheFrameType)
{
    Start();
    ByteBuf gi = Encoded(kPartial, 5, 5, 2, 2, true);
    // The count field now claims far more layers than the stream can hold.
    gi_test::Put32(gi, 44, 0x7FFFFFFF);
    OpenGi(File("many.gi", gi));
    ASSERT_TRUE(g().m_bGICRGIFile);
    Txt("txtGICR_StartX").SetText("6");
    const auto began = std::chrono::steady_clock::now();
    Create(root / "many_out.gi");
    // The time limit catches a loop that runs through the declared count instead of stopping at
    // the entries the type has.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    const ByteBuf out = FileBytes(root / "many_out.gi");
    ASSERT_EQ(out.size(), gi.size());
    EXPECT_EQ(Buf_ReadLong(out, 8), 6);
    // The start goes from 5 to 6, so the first layer's left edge moves by 1.
    EXPECT_EQ(Buf_ReadLong(out, 72), Buf_ReadLong(gi, 72) + 1);
    // Past the three entries of type 2 the layer data stays byte for byte.
    EXPECT_TRUE(std::equal(out.begin() + 64 + 3 * 32, out.end(), gi.begin() + 64 + 3 * 32));
    EXPECT_TRUE(messages.shown.empty());

}

TEST_F(GICreatorTest, ABoxThatLeavesThirtyTwoBitsIsToldAsSuchAndWritesNothing)
{
    Start();
    // An encode at the largest start, and a GI file whose layer would move past it.
    ByteBuf far = Encoded(kOpaque, 0, 0, 0, 0, true);
    // Offset 80 is entry 0 at 64, plus 8 for its box, plus 8 for the third field.
    gi_test::Put32(far, 80, 2147483600);  // the layer's right edge
    // The picture cases overflow when the size is added to the start. The file case overflows at
    // the layer's edge: 2147483600 + 99999 is above 2147483647, although the header's own box
    // would still fit.
    const struct {
        const char* what;
        bool picture;
        const char* x;
        const char* y;
    } cases[] = {
        {"picture at StartX 2147483647", true, "2147483647", "0"},
        {"picture at StartY 2147483647", true, "0", "2147483647"},
        {"GI file moved past 32 bits", false, "99999", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.picture)
            ASSERT_TRUE(FromView(kOpaque));
        else
            OpenGi(File("far.gi", far));
        Txt("txtGICR_StartX").SetText(c.x);
        Txt("txtGICR_StartY").SetText(c.y);
        messages.shown.clear();
        Create(root / "far_out.gi");
        // The range has to be checked before the output is created, otherwise an empty or partial
        // file would remain.
        EXPECT_FALSE(std::filesystem::exists(root / "far_out.gi"));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Start position out of range.");
        EXPECT_EQ(messages.shown[0].title, "Error");
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Critical);
        EXPECT_EQ(g_Options.OpenDir, root.path());
    }
    // The GI file is left as it was read: at a start that fits it is written moved from there.
    Txt("txtGICR_StartX").SetText("7");
    // A refused move must not leave some fields shifted in memory. Both values below are counted
    // from the file's original 0 and 2147483600.
    Create(root / "near.gi");
    EXPECT_EQ(Buf_ReadLong(FileBytes(root / "near.gi"), 8), 7);
    EXPECT_EQ(Buf_ReadLong(FileBytes(root / "near.gi"), 80), 2147483600 + 7);
}

// Type 4 takes its box from its layer, whose start the reader reads as 0 past 0xFFFFFF:
// such a GI would not open again, and is not written.
TEST_F(GICreatorTest, AGiTheReaderWouldRefuseAtTheTypedPlaceIsNotWritten)
{
    Start();
    const ByteBuf typeFour = Encoded(kPartial, 3, 0, 4, 2, false);
    // Shows that the file opens at its original start, so the refusal below comes from the
    // coordinates alone.
    ASSERT_EQ(GI_ToPreview(typeFour, 0).Count, 1);
    for (const bool picture : {true, false}) {
        SCOPED_TRACE(picture ? "picture" : "GI file");
        if (picture) {
            ASSERT_TRUE(FromView(kPartial));
            // A class 2 picture starts as type 2, so type 4 has to be chosen by hand.
            Opt("optGICR_GIType", 4).SetValue(true);
        } else {
            OpenGi(File("four.gi", typeFour));
        }
        // 16777216 is 0xFFFFFF + 1, the first start that is too large for the reader.
        Txt("txtGICR_StartX").SetText("16777216");
        messages.shown.clear();
        Create(root / "out.gi");
        EXPECT_FALSE(std::filesystem::exists(root / "out.gi"));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text,
                  "GI файл не сохранён: программа не откроет файл с такими координатами (StartX 16777216, StartY 0).");
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Critical);
        // One pixel nearer it is written and opens; a GI file moves from where it was read.
        Txt("txtGICR_StartX").SetText("16777215");
        Create(root / "out.gi");
        const ByteBuf out = FileBytes(root / "out.gi");
        EXPECT_EQ(GI_ToPreview(out, 0).Count, 1);
        EXPECT_EQ(Buf_ReadLong(out, 8), 16777215);
        // Still the one message from the refused save; a successful one adds none.
        EXPECT_EQ(messages.shown.size(), 1u);
        // The second round checks that no file exists after its refusal, so the file from this
        // round has to go.
        std::filesystem::remove(root / "out.gi");
    }
}

TEST_F(GICreatorTest, WhatGivesNoPictureOrNoGiLeavesThePageEmptyAndWritesNothing)
{
    Start();
    const std::string png = Png("ok.png", kOpaque);
    // Half of a real PNG keeps a valid beginning, so the failure comes later in the file than for
    // plain text.
    Bytes broken = FileBytes(png);
    broken.resize(broken.size() / 2);
    const struct {
        bool asPng;
        std::string path;
        // Whether a message is expected. An empty or missing file leaves the page empty without
        // one.
        bool said;
    } kCases[] = {
        {true, File("broken.png", broken), true},
        {true, File("text.png", ByteBuf{'h', 'e', 'l', 'l', 'o'}), true},
        {false, png, true},
        {false, File("short.gi", ByteBuf{'g', 'i', 0, 0, 1, 0, 0, 0}), true},
        {false, File("empty.gi", ByteBuf{}), false},
        {false, root / "missing.gi", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        // Loading a picture first gives the failed open something to clear; on a page that was
        // already empty the check would prove nothing.
        ASSERT_TRUE(FromView(kOpaque));
        messages.shown.clear();
        if (c.asPng)
            OpenPng(c.path);
        else
            OpenGi(c.path);
        ExpectEmpty();
        if (c.said) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, "Invalid or crypted file.");
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
        dialogs.saved.clear();
        Create(root / "never.gi");
        // Without a source the save stops before the dialog is asked for a path.
        EXPECT_TRUE(dialogs.saved.empty());
        EXPECT_FALSE(std::filesystem::exists(root / "never.gi"));
    }
    // A hand-off of no pixels changes nothing.
    ASSERT_TRUE(FromView(kOpaque, "kept"));
    // A null handle and an image without pixels are both turned down, and unlike a failed open
    // they keep the current source.
    EXPECT_FALSE(g().GICR_LoadFromView(0, "zero"));
    EXPECT_FALSE(FromView(ImageBuf{}, "none"));
    EXPECT_EQ(g().m_sGICRFile, "kept");
    EXPECT_TRUE(g().m_bGICRImage);
}

TEST_F(GICreatorTest, AFailedWriteIsTitledWithTheFileNameAndKeepsTheSource)
{
    Start();
    ASSERT_TRUE(FromView(kMargin));
    const std::string readOnly = File("ro.gi", ByteBuf{1, 2, 3});
    ::chmod(readOnly.c_str(), 0444);
    // One target exists but is read-only, the other lies under folders that do not exist. Both
    // have to end in the same message.
    std::vector<std::string> targets = {readOnly, root / "no/such/folder/x.gi"};
    const std::filesystem::path locked = root / "locked";
    std::filesystem::create_directories(locked);
    if (::geteuid() != 0) {  // root writes into any folder
        ::chmod(locked.c_str(), 0555);
        targets.push_back(locked / "y.gi");
    }
    for (const std::string& path : targets) {
        SCOPED_TRACE(path);
        messages.shown.clear();
        Create(path);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "File access denied.");
        // Write errors carry the target's file name as title, whereas a start out of range is
        // titled "Error".
        EXPECT_EQ(messages.shown[0].title, GetFileName(path));
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Critical);
        EXPECT_TRUE(g().m_bGICRImage);
        // The folder chosen in the dialog is remembered even when the write fails.
        EXPECT_EQ(g_Options.OpenDir, GetPath(path));
    }
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(FileBytes(readOnly), (Bytes{1, 2, 3}));
    // A writer that gives nothing writes nothing, with the same error.
    messages.shown.clear();
    // Set directly in the field because the options end at 6. The encoder has no output for this
    // type.
    g().m_lGICRType = 7;
    Create(root / "nothing.gi");
    EXPECT_FALSE(std::filesystem::exists(root / "nothing.gi"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "nothing.gi");
}

TEST_F(GICreatorTest, TheEnablingFollowsClassAndType)
{
    Start();
    // At start only the opens work; option 0 of each array is selected.
    ExpectEmpty();
    EXPECT_EQ(Enables("optGICR_GIType", 7), "0000000");
    EXPECT_EQ(Enables("optGICR_Color", 2), "00");
    EXPECT_FALSE(Enabled("chkGICR_CropNull"));
    EXPECT_FALSE(Enabled("cmdGICR_StartY", 0));
    for (const char* name : {"optGICR_GIType", "optGICR_Color", "optGICR_Layer"})
        EXPECT_TRUE(Opt(name, 0).Value()) << name;
    // Cropping is preselected although its box is disabled until a picture with transparency is
    // loaded.
    EXPECT_EQ(C<XP_CheckBox>("chkGICR_CropNull").Value(), 1);
    // class, type, type options, colour shown (-1 none), layer views, crop.
    const struct {
        const ImageBuf* picture;
        int32_t type;
        // An opaque picture leaves type 0 alone, class 1 offers 0 to 4, and class 2 offers the
        // same without 1.
        const char* types;
        // Colour 1 is shown for type 4 and for type 0 with transparency; the remaining rows show
        // colour 0.
        int color;
        // Type 2 has four views and type 3 has three. The other types have just the whole picture.
        const char* layers;
        bool crop;
    } kRows[] = {
        {&kOpaque, 0, "1000000", 0, "1000", false},  {&kMargin, 0, "1111100", 1, "1000", true},
        {&kMargin, 1, "1111100", 0, "1000", true},   {&kMargin, 2, "1111100", 0, "1111", true},
        {&kMargin, 3, "1111100", 0, "1110", true},   {&kMargin, 4, "1111100", 1, "1000", true},
        {&kPartial, 0, "1011100", 1, "1000", true},  {&kPartial, 2, "1011100", 0, "1111", true},
        {&kPartial, 3, "1011100", 0, "1110", true},  {&kPartial, 4, "1011100", 1, "1000", true},
    };
    for (const auto& r : kRows) {
        SCOPED_TRACE(std::to_string(r.picture->Width) + " type " + std::to_string(r.type));
        // Loading anew for each row resets type and view, so no row depends on the one before it.
        ASSERT_TRUE(FromView(*r.picture));
        // Setting the value has to run the same change handling as a click, which the type field
        // checked next shows.
        Opt("optGICR_GIType", r.type).SetValue(true);
        EXPECT_EQ(g().m_lGICRType, r.type);
        EXPECT_EQ(Enables("optGICR_GIType", 7), r.types);
        EXPECT_EQ(Opt("optGICR_Color", 0).Value(), r.color == 0);
        EXPECT_EQ(Opt("optGICR_Color", 1).Value(), r.color == 1);
        EXPECT_EQ(Enables("optGICR_Layer", 4), r.layers);
        EXPECT_EQ(Enabled("chkGICR_CropNull"), r.crop);
        EXPECT_EQ(Enables("optGICR_Color", 2), "11");
        // The other groups keep their choice: each array is its own group.
        EXPECT_TRUE(Opt("optGICR_Layer", 0).Value());
    }
    // Every new picture starts with its class as the type.
    ASSERT_TRUE(FromView(kOpaque));
    EXPECT_EQ(g().m_lGICRType, 0);
    ASSERT_TRUE(FromView(kPartial));
    EXPECT_EQ(g().m_lGICRType, 2);
    // The colour options are an indicator: a click is put back.
    f().SelectPage(kPageGICreator);
    // Lets the newly selected page lay itself out before the click is sent to one of its controls.
    QApplication::processEvents();
    ClickOn(Opt("optGICR_Color", 1));
    // The partial picture is at type 2, whose colour is 0, so the click on 1 must not stick.
    EXPECT_TRUE(Opt("optGICR_Color", 0).Value());
    EXPECT_FALSE(Opt("optGICR_Color", 1).Value());
    EXPECT_TRUE(Opt("optGICR_GIType", 2).Value());

    // Cleaning: only the opens are left.
    C<StyleButton>("cmdGICR_Clean").Click();
    ExpectEmpty();
    EXPECT_EQ(Enables("optGICR_GIType", 7), "0000000");
    EXPECT_EQ(Enables("optGICR_Layer", 4), "0000");
    EXPECT_FALSE(Enabled("txtGICR_StartX"));
    EXPECT_FALSE(Enabled("cmdGICR_StartX", 0));
    EXPECT_TRUE(Enabled("cmdGICR_OpenPNG"));
    // Cleaning also returns the selections to what they were at start, not just the enabling.
    EXPECT_TRUE(Opt("optGICR_GIType", 0).Value());
    EXPECT_TRUE(Opt("optGICR_Color", 0).Value());
    EXPECT_EQ(C<XP_CheckBox>("chkGICR_CropNull").Value(), 1);
}

TEST_F(GICreatorTest, LayerViewsAreMadeWhenShownAndTypeFourShowsTheWhole)
{
    Start();
    ASSERT_TRUE(FromView(kPartial));
    for (int k = 1; k < 4; ++k)
        EXPECT_TRUE(g().m_GICRLayers[k].Buf.empty()) << k;
    // Choosing a view builds that one alone; 1 and 3 must stay empty.
    Opt("optGICR_Layer", 2).SetValue(true);
    const ImageBuf& source = g().m_GICRLayers[0];
    std::vector<uint8_t> want(source.Buf.size());
    // The expected view is made by running the conversion directly on layer 0, which holds the
    // source picture.
    VXGF_TransAlphaBuf_Copy_32(want.data(), want.size(), source.Buf.data(), source.Buf.size());
    EXPECT_EQ(g().m_GICRLayers[2].Buf, want);
    EXPECT_TRUE(g().m_GICRLayers[1].Buf.empty());
    EXPECT_TRUE(g().m_GICRLayers[3].Buf.empty());
    EXPECT_EQ(g().ShownLayer(), 2);
    Opt("optGICR_GIType", 4).SetValue(true);
    // Type 4 has no separate views, so the page falls back to 0 although view 2 was the last one
    // chosen.
    EXPECT_EQ(g().ShownLayer(), 0);
    // A new source drops the views.
    ASSERT_TRUE(FromView(kMargin));
    EXPECT_TRUE(g().m_GICRLayers[2].Buf.empty());
}

TEST_F(GICreatorTest, CoordinateFieldsNormaliseAndSpinsStop)
{
    Start();
    ASSERT_TRUE(FromView(kOpaque));
    TextBox& x = Txt("txtGICR_StartX");
    TextBox& y = Txt("txtGICR_StartY");
    x.SetText("99998");
    // Index 0 counts up. The first click reaches 99999 and the second has no effect. This limit
    // belongs to the spin buttons: typed values may be larger, as 16777216 is in another test.
    g().cmdGICR_StartX_Click(0);
    g().cmdGICR_StartX_Click(0);
    EXPECT_EQ(x.Text(), "99999");
    EXPECT_EQ(g().m_lGICRStartX, 99999);
    y.SetText("1");
    // Index 1 counts down and stops at 0 instead of going negative.
    g().cmdGICR_StartY_Click(1);
    g().cmdGICR_StartY_Click(1);
    EXPECT_EQ(y.Text(), "0");
    EXPECT_EQ(g().m_lGICRStartY, 0);
    // Setting the text rewrites it at once: leading zeros go, an empty field becomes 0, and
    // letters are dropped so that "a1b2" leaves 12.
    x.SetText("007");
    EXPECT_EQ(x.Text(), "7");
    EXPECT_EQ(g().m_lGICRStartX, 7);
    x.SetText("");
    EXPECT_EQ(x.Text(), "0");
    EXPECT_EQ(g().m_lGICRStartX, 0);
    x.SetText("a1b2");
    EXPECT_EQ(x.Text(), "12");
}

TEST_F(GICreatorTest, WhileEncodingTheOpensTheCleanAndTheHandOffAreRefused)
{
    Start();
    ASSERT_TRUE(FromView(kPartial, "first"));
    // Encoded before the page starts, so that the refused actions in between cannot influence the
    // expectation.
    const ByteBuf want = Encoded(g().m_GICRLayers[0], 0, 0, 2, 2, true);
    const HDIB other = ImageBuf_ToDIB(kOpaque);
    // The callbacks offer a finished frame, so the copy button has something to hand over and can
    // be stopped only by the running encode.
    g().handoffSource = {[] { return true; }, [] { return 1; }, [] { return 0; }, [other](int32_t) { return other; },
                         [] { return uint64_t{1}; }, [](int32_t) { return std::string("other"); }};
    // The expectations inside the action count only if it runs. This flag proves that it did.
    bool checked = false;
    {
        // The inner scope limits the hook to this one save. It holds references to locals and must
        // not outlive them.
        YieldInjector hook(f());
        hook.action = [&] {
            checked = true;
            EXPECT_TRUE(g().Busy());
            EXPECT_EQ(C<Label>("lblGICR_Info").Caption(), "Создание GI ...");
            for (const char* name : {"cmdGICR_OpenPNG", "cmdGICR_OpenGI", "cmdGICR_CreateGI", "cmdGICR_Clean"})
                EXPECT_FALSE(Enabled(name)) << name;
            EXPECT_EQ(Enables("optGICR_GIType", 7), "0000000");
            EXPECT_FALSE(Enabled("txtGICR_StartX"));
            // The dialog count is taken before both attempts and must not grow: a refused open
            // does not even ask for a path.
            const size_t opened = dialogs.opened.size();
            OpenPng(Png("later.png", kOpaque));
            OpenGi(File("later.gi", want));
            EXPECT_EQ(dialogs.opened.size(), opened);
            EXPECT_FALSE(g().GICR_Clean());
            g().cmdCopyGICR_Click();
            EXPECT_FALSE(FromView(kOpaque));
        };
        Create(root / "busy.gi");
    }
    // Freed after the encode, because until then a callback could still give the handle out.
    VXGF_DIB_Free(other);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(g().Busy());
    // The output matches the first picture in full, so none of the attempts in between reached the
    // source being encoded.
    EXPECT_EQ(FileBytes(root / "busy.gi"), want);
    EXPECT_EQ(g().m_sGICRFile, "first");
    EXPECT_TRUE(Enabled("cmdGICR_OpenPNG"));
    EXPECT_TRUE(Enabled("cmdGICR_CreateGI"));
}

TEST_F(GICreatorTest, ACloseWhileEncodingWritesThePictureAndTheWindowGoesAfter)
{
    Start();
    ASSERT_TRUE(FromView(kPartial));
    const ByteBuf want = Encoded(g().m_GICRLayers[0], 0, 0, 2, 2, true);
    {
        YieldInjector hook(f());
        // The close is posted to the event loop instead of called here, so it arrives like a
        // user's close while the encode is yielding.
        hook.action = [&] { QTimer::singleShot(0, &f(), [&] { f().close(); }); };
        Create(root / "closing.gi");
    }
    EXPECT_EQ(FileBytes(root / "closing.gi"), want);
    // Unloading may need a few more rounds of events once the encode is over. The bound turns a
    // window that never goes into a failure instead of a hang.
    for (int i = 0; i < 10 && !f().Unloaded(); ++i)
        QApplication::processEvents();
    EXPECT_TRUE(f().Unloaded());
}

TEST_F(GICreatorTest, TheViewerHandsOverTheShownFrame)
{
    const std::string png = Png("boat.png", kMargin);
    Start();
    f().viewer.View_OpenFile(png);
    ASSERT_EQ(f().viewer.m_File.Count, 1);
    C<StyleButton>("cmdCopyGICR").Click();
    EXPECT_EQ(f().CurrentPage(), kPageGICreator);
    EXPECT_TRUE(g().m_bGICRImage);
    EXPECT_EQ(g().m_sGICRFile, "boat");
    // The frame has to arrive with its pixels unchanged, alpha included, since the class is
    // derived from it.
    EXPECT_EQ(g().m_GICRLayers[0].Buf, DibBytes(f().viewer.m_File.Handles[0]));
    EXPECT_EQ(g().m_lGICRType, 1);
    Create(root / "boat.gi");
    EXPECT_EQ(dialogs.saved.back().fileName, "boat");
    EXPECT_TRUE(std::filesystem::exists(root / "boat.gi"));
    // The browser's "g" reaches the same button.
    g().GICR_Clean();
    f().SelectPage(kPageViewer);
    int16_t key = 'g';
    f().browser.lstFiles_KeyPress(key);
    EXPECT_EQ(f().CurrentPage(), kPageGICreator);
    EXPECT_TRUE(g().m_bGICRImage);
}

TEST_F(GICreatorTest, APictureLargerInOneDirectionGrowsTheBoxThatWayOnly)
{
    Start();
    f().SelectPage(kPageGICreator);
    auto& border = C<PictureBox>("picGICR_PictureBorder");
    // Narrower than the border but 60 pixels taller, so there is room to scroll in y alone.
    const int w = 20, h = border.height() + 60;
    ASSERT_TRUE(FromView(PictureOf(w, h, [](int, int) { return 0xFFFF0000u; })));
    auto& pic = C<PictureBox>("picGICR_Picture");
    EXPECT_EQ(pic.width(), border.width());
    EXPECT_EQ(pic.height(), h);
    EXPECT_EQ(pic.MousePointer(), 99);
    g().picGICR_Picture_MouseDown(1, 0, 10, 100);
    // Dragging from y 100 to 70 moves the box by -30, which is inside the 60 pixels of overhang.
    // The pointer's x is unchanged, so x stays 0.
    g().picGICR_Picture_MouseMove(1, 0, 10, 70);
    EXPECT_EQ(pic.y(), -30);
    EXPECT_EQ(pic.x(), 0);
    g().picGICR_Picture_MouseUp(1, 0, 10, 70);
    // Another layer keeps the scrolled place; cleaning puts the box back.
    g().GICR_Draw(0);
    EXPECT_EQ(pic.y(), -30);
    g().GICR_Clean();
    EXPECT_EQ(pic.y(), 0);
    EXPECT_EQ(pic.height(), border.height());
    EXPECT_EQ(pic.MousePointer(), 0);
}

TEST_F(GICreatorTest, ScreenshotWithAPicture)
{
    Start();
    f().SelectPage(kPageGICreator);
    ImageBuf picture = PictureOf(160, 120, [](int x, int y) -> uint32_t {
        // The left 20 columns and top 15 rows are clear, columns past 120 are half transparent,
        // and the rest is opaque.
        const uint32_t a = x < 20 || y < 15 ? 0 : (x > 120 ? 0x80 : 0xFF);
        return a << 24 | static_cast<uint32_t>(60 + x) << 16 | static_cast<uint32_t>(80 + y) << 8 | 200;
    });
    ASSERT_TRUE(FromView(picture, "ship"));
    Txt("txtGICR_StartX").SetText("120");
    Txt("txtGICR_StartY").SetText("45");
    QApplication::processEvents();
    Snapshot(f(), "gi_creator");
    auto& pic = C<PictureBox>("picGICR_Picture");
    // A picture smaller than the box is centred in it, so half the spare room on each axis leads
    // to its top left pixel.
    const int cx = (pic.width() - 160) / 2, cy = (pic.height() - 120) / 2;
    // Picture pixel 50, 40 is opaque with red 60 + 50 = 110, green 80 + 40 = 120 and blue 200.
    // Point() returns red in the lowest byte, the reverse of the picture's own order.
    EXPECT_EQ(static_cast<uint32_t>(pic.Point(cx + 50, cy + 40)), static_cast<uint32_t>(200 << 16 | 120 << 8 | 110));
    EXPECT_EQ(C<Label>("lblGICR_Size").Caption(), "|  160 x 120");
    Opt("optGICR_Layer", 2).SetValue(true);
    QApplication::processEvents();
    Snapshot(f(), "gi_creator_layer2");
}

TEST_F(GICreatorTest, APictureLargerThanTheRoomLeftIsToldNotCalledInvalid)
{
    Start();
    // 8192 x 8192 declared by a file of a few hundred bytes, where 32 MiB are left.
    WriteMemInfo(8ull << 30, 32ull << 20);
    OpenPng(File("declares.png", PngDeclaring(8192, 8192)));
    ExpectEmpty();
    ASSERT_EQ(messages.shown.size(), 1u);
    // 8192 * 8192 pixels at 4 bytes are 256 MB. Of the 32 MB free, half counts as left for frames.
    EXPECT_EQ(messages.shown[0].text, "Not enough memory: the frames need 256 MB, 16 MB are left for frames.");
    // A GI stream of as large a box.
    messages.shown.clear();
    // The stream has no layers at all, so the refusal has to come from the size declared in its
    // header.
    OpenGi(File("declares.gi", gi_test::Gi(0, 0, 0, 8192, 8192, {})));
    ExpectEmpty();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Not enough memory: the frames need 256 MB, 16 MB are left for frames.");
}

} // namespace
