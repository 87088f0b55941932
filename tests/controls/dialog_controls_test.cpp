/*
 * Checks the open, save, folder and colour dialogs without showing a real one. A test sets
 * properties on a control, puts an answer into the recorder and calls Show; the recorder keeps the
 * request the control built, and the control takes its result properties from the answer. With no
 * answer set, Show returns false as after a cancel. The last test leaves Show out and sends
 * properties through a PropertyBag from one control to another.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "controls/color_dialog.h"
#include "controls/folder_dialog.h"
#include "controls/open_dialog.h"
#include "controls/save_dialog.h"
#include "support/dialog_recorder.h"
#include "support/ui_test_env.h"

namespace {

using Paths = std::vector<std::string>;

class DialogControls : public UiTest {
protected:
    QWidget window;
    // A new recorder comes with each test, so the request lists start empty and index 0 is the
    // first Show of that test.
    DialogRecorder dialogs;
};

TEST_F(DialogControls, OpenHandsTheRequestOverAndTakesOneFile)
{
    OpenDialog open(&window);
    open.SetInitDir("/data/frames");
    open.SetFilter("PNG файлы (*.png)|*.png|Все файлы (*.*)|*.*");
    open.SetFilterIndex(2);
    open.SetFileName("a.png");
    open.SetDialogTitle("Открыть");
    open.SetDefaultExt("png");
    open.SetFlags(0x1000 | 0xE0);
    dialogs.openAnswer = {"/data/frames/b.png"};
    ASSERT_TRUE(open.Show());
    ASSERT_EQ(dialogs.opened.size(), 1u);
    const FileDialogRequest& r = dialogs.opened[0];
    EXPECT_EQ(r.title, "Открыть");
    EXPECT_EQ(r.initDir, "/data/frames");
    EXPECT_EQ(r.fileName, "a.png");
    EXPECT_EQ(r.defaultExt, "png");
    EXPECT_EQ(r.filterIndex, 2);
    ASSERT_EQ(r.filters.size(), 2u);
    // The filter text is cut at the bars and taken in pairs of label and pattern: four pieces give
    // two filters.
    EXPECT_EQ(r.filters[0], (std::pair<std::string, std::string>{"PNG файлы (*.png)", "*.png"}));
    // Goes with the 0x1000 in the flags; the next test sets no flags and gets false.
    EXPECT_TRUE(r.fileMustExist);
    EXPECT_FALSE(r.multiSelect);
    EXPECT_FALSE(r.overwritePrompt);
    EXPECT_EQ(open.FileName(), "/data/frames/b.png");
    EXPECT_EQ(open.FileTitle(), "b.png");
    EXPECT_EQ(open.FileNames(), Paths{"/data/frames/b.png"});
    // Flags and the filter index are the caller's: not updated.
    EXPECT_EQ(open.Flags(), 0x1000 | 0xE0);
    EXPECT_EQ(open.FilterIndex(), 2);
}

TEST_F(DialogControls, AnEmptyInitDirIsTheProgramsFolder)
{
    OpenDialog open(&window);
    open.Show();
    // No answer is set, so Show is cancelled, but the request has been recorded by then and can be
    // examined.
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].initDir, QCoreApplication::applicationDirPath().toStdString());
    EXPECT_FALSE(dialogs.opened[0].fileMustExist);
}

TEST_F(DialogControls, SeveralFilesComeBackSortedWithoutRegardToCaseAndJoinedByZero)
{
    OpenDialog open(&window);
    open.SetFlags(0x81200);
    dialogs.openAnswer = {"/data/frames/c.png", "/data/frames/A.png", "/data/frames/b.png"};
    ASSERT_TRUE(open.Show());
    EXPECT_TRUE(dialogs.opened[0].multiSelect);
    EXPECT_TRUE(dialogs.opened[0].fileMustExist);
    EXPECT_EQ(open.FileNames(), (Paths{"/data/frames/A.png", "/data/frames/b.png", "/data/frames/c.png"}));
    // Three paths of 18 characters and two separators make 56. The length has to be given, because
    // a string built from the bare literal would end at the first zero.
    EXPECT_EQ(open.FileName(), std::string("/data/frames/A.png\0/data/frames/b.png\0/data/frames/c.png", 56));
    // Several files have no single title, so it is empty rather than that of the first file.
    EXPECT_EQ(open.FileTitle(), "");
    // One file chosen with the multi-select flags: its path alone.
    dialogs.openAnswer = {"/data/frames/c.png"};
    ASSERT_TRUE(open.Show());
    EXPECT_EQ(open.FileName(), "/data/frames/c.png");
    EXPECT_EQ(open.FileTitle(), "c.png");
    // A choice far beyond 255 characters is no cancel.
    dialogs.openAnswer.clear();
    // Each path has 45 characters, so 40 of them with 39 separators come to 1839. Numbering from
    // 100 keeps the names equally long.
    for (int i = 0; i < 40; ++i)
        dialogs.openAnswer.push_back("/data/a rather long folder name/frame_" + std::to_string(100 + i) + ".png");
    ASSERT_TRUE(open.Show());
    EXPECT_EQ(open.FileNames().size(), 40u);
    EXPECT_GT(open.FileName().size(), 1000u);
}

TEST_F(DialogControls, ACancelChangesNothingAndRecordsTheErrorOnlyWithCancelError)
{
    for (bool cancelError : {false, true}) {
        SCOPED_TRACE(cancelError);
        OpenDialog open(&window);
        SaveDialog save(&window);
        FolderDialog folder(&window);
        ColorDialog colour(&window);
        open.SetFileName("x.gi");
        save.SetFileName("y.gai");
        folder.SetInitDir("/data");
        colour.SetColor(0x0000FF);
        open.SetCancelError(cancelError);
        save.SetCancelError(cancelError);
        folder.SetCancelError(cancelError);
        colour.SetCancelError(cancelError);
        // No answer has been given to the recorder, so all four calls end as cancels.
        EXPECT_FALSE(open.Show());
        EXPECT_FALSE(save.Show());
        EXPECT_FALSE(folder.Show());
        EXPECT_FALSE(colour.Show());
        const int32_t want = cancelError ? DialogControl::kErrCancel : 0;
        EXPECT_EQ(open.Error(), want);
        EXPECT_EQ(save.Error(), want);
        EXPECT_EQ(folder.Error(), want);
        EXPECT_EQ(colour.Error(), want);
        EXPECT_EQ(open.FileName(), "x.gi");
        EXPECT_EQ(save.FileName(), "y.gai");
        EXPECT_EQ(folder.InitDir(), "/data");
        EXPECT_EQ(colour.Color(), 0x0000FFu);
        // A success clears the error.
        dialogs.saveAnswer = "/out/z.hai";
        EXPECT_TRUE(save.Show());
        // Says most in the second pass, where the cancel has just left kErrCancel; in the first
        // the error was 0 already.
        EXPECT_EQ(save.Error(), 0);
        // Without this the save dialog of the second pass would find an answer and not be
        // cancelled.
        dialogs.saveAnswer.reset();
    }
}

TEST_F(DialogControls, SaveAsksBeforeReplacingWithFlag2AndTakesOneName)
{
    SaveDialog save(&window);
    save.SetFlags(0x202);
    dialogs.saveAnswer = "/out/Кадр.png";
    ASSERT_TRUE(save.Show());
    EXPECT_TRUE(dialogs.saved[0].overwritePrompt);
    // Bit 0x200 is set here as it is in the 0x81200 of the several-files test, yet a save request
    // stays at one name.
    EXPECT_FALSE(dialogs.saved[0].multiSelect);
    EXPECT_EQ(save.FileName(), "/out/Кадр.png");
    EXPECT_EQ(save.FileTitle(), "Кадр.png");
}

TEST_F(DialogControls, FolderAndColourInAndOut)
{
    FolderDialog folder(&window);
    folder.SetInitDir("/data");
    folder.SetDialogPrompt("Выберите папку для запаковки:\nПапка будет запакована целиком.");
    dialogs.folderAnswer = "/";
    ASSERT_TRUE(folder.Show());
    EXPECT_EQ(dialogs.folderPrompts, Paths{"Выберите папку для запаковки:\nПапка будет запакована целиком."});
    EXPECT_EQ(folder.InitDir(), "/");

    ColorDialog colour(&window);
    colour.SetFlags(3);
    colour.SetColor(0x0000FF);
    // The three colour bytes differ, so a swapped channel order on the way back would show.
    dialogs.colourAnswer = 0x00FF8040;
    ASSERT_TRUE(colour.Show());
    EXPECT_EQ(dialogs.colourRequests, (std::vector<uint32_t>{0x0000FF}));
    EXPECT_EQ(colour.Color(), 0x00FF8040u);
    EXPECT_EQ(colour.Flags(), 3);
}

TEST_F(DialogControls, PropertiesRoundTripAndTheSizeStaysFixed)
{
    OpenDialog a(&window);
    a.SetAppName("app");
    a.SetCancelError(true);
    a.SetDefaultExt("gi");
    a.SetDialogPrompt("prompt");
    a.SetDialogTitle("title");
    a.SetFileName("f");
    a.SetFileTitle("t");
    a.SetFilter("Все файлы (*.*)|*.*");
    a.SetFilterIndex(1);
    a.SetFlags(0x1000);
    a.SetInitDir("/d");
    PropertyBag bag;
    a.WriteProperties(bag);
    // One entry for each of the eleven properties set above.
    EXPECT_EQ(bag.Size(), 11u);
    SaveDialog b(&window);
    // Reading into another kind of dialog shows that open and save store their properties under
    // the same names.
    b.ReadProperties(bag);
    EXPECT_EQ(b.AppName(), "app");
    EXPECT_TRUE(b.CancelError());
    EXPECT_EQ(b.DefaultExt(), "gi");
    EXPECT_EQ(b.DialogPrompt(), "prompt");
    EXPECT_EQ(b.DialogTitle(), "title");
    EXPECT_EQ(b.FileName(), "f");
    EXPECT_EQ(b.FileTitle(), "t");
    EXPECT_EQ(b.Filter(), "Все файлы (*.*)|*.*");
    EXPECT_EQ(b.FilterIndex(), 1);
    EXPECT_EQ(b.Flags(), 0x1000);
    EXPECT_EQ(b.InitDir(), "/d");

    FolderDialog f(&window);
    f.SetCancelError(true);
    f.SetDialogPrompt("p");
    f.SetFlags(1);
    f.SetInitDir("/x");
    PropertyBag fbag;
    f.WriteProperties(fbag);
    EXPECT_EQ(fbag.Size(), 4u);
    FolderDialog f2(&window);
    f2.ReadProperties(fbag);
    EXPECT_TRUE(f2.CancelError());
    EXPECT_EQ(f2.DialogPrompt(), "p");
    EXPECT_EQ(f2.Flags(), 1);
    EXPECT_EQ(f2.InitDir(), "/x");

    ColorDialog c(&window);
    PropertyBag empty;
    c.WriteProperties(empty);
    // An untouched control writes nothing: values still at their defaults are left out of the bag.
    EXPECT_EQ(empty.Size(), 0u);
    c.SetCancelError(true);
    c.SetColor(0xFFFFFF);
    c.SetFlags(3);
    PropertyBag cbag;
    c.WriteProperties(cbag);
    ColorDialog c2(&window);
    c2.ReadProperties(cbag);
    EXPECT_TRUE(c2.CancelError());
    EXPECT_EQ(c2.Color(), 0xFFFFFFu);
    EXPECT_EQ(c2.Flags(), 3);

    c2.SetBounds(0, 0, 200, 100);
    // The bounds asked for are not square, so two equal sides show that the request had no effect
    // on the size.
    EXPECT_EQ(c2.WidthTwips(), 450);
    EXPECT_EQ(c2.HeightTwips(), 450);
    // The window itself is never shown, so isVisible would be false in any case; isVisibleTo asks
    // whether the control would appear if the window did.
    EXPECT_FALSE(c2.isVisibleTo(&window));
}

} // namespace
