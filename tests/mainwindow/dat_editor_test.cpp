/*
 * Drives the DAT editor page of a real main window through its controls and checks the rows, the
 * value box, the messages and the bytes left on disk. Trees are built with Stream, written to a
 * file, opened through a scripted file dialog and edited with synthetic key events. The answers to
 * dialogs and questions are shared fixture state, so they have to be set before the click, key or
 * signal that raises the question. Edits are checked both in the page's own tree and, through
 * ValueOf, in a fresh decode of the file. The later tests close, signal or pack while another
 * operation is under way, by acting from timers and message hooks that run inside its event
 * processing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>

#include <QKeyEvent>
#include <QTimer>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controls/check_box.h"
#include "controls/file_list.h"
#include "controls/style_button.h"
#include "formats/dat.h"
#include "main_window_fixture.h"
#include "platform/ui/controls.h"
#include "services/files.h"
#include "support/render_png.h"
#include "support/small_disk.h"

namespace {

namespace fs = std::filesystem;

// DAT streams field by field, independently of the writer.
struct Stream {
    // The buffer and its position go together into each Buf_Add call. Every method returns the
    // same stream, so one chained expression can spell out a whole file.
    ByteBuf b;
    int32_t p = 0;
    Stream& Byte(uint8_t v) { return Buf_AddByte(b, p, v), *this; }
    Stream& Long(int32_t v) { return Buf_AddLong(b, p, v), *this; }
    // UTF-16 with the low byte first, closed by two zero bytes: U+041F goes out as 1F 04. Units
    // are written one by one with no pairing check, which is how Sample can hold a lone surrogate.
    Stream& Text(const std::u16string& s)
    {
        for (char16_t c : s)
            Byte(static_cast<uint8_t>(c)).Byte(static_cast<uint8_t>(c >> 8));
        return Byte(0).Byte(0);
    }
    // The count is given by hand and covers direct children only. Sample's root says 6 although
    // eight entries follow it, since inner and second belong to Folder.
    Stream& Block(uint8_t kind, int32_t count) { return Byte(kind).Long(count); }
    // An entry of a DAT_Ided block, which starts with two longs. Children of a DAT_Plain block
    // have no such longs, so the test that needs them writes their bytes out itself.
    Stream& Value(int32_t id, const std::u16string& name, const std::u16string& value)
    {
        return Long(id).Long(0).Byte(DAT_Value).Text(name).Text(value);
    }
    // Ends with the header of the folder's own block, so the next count entries added to the
    // stream become its children. Nothing marks the end of a folder; a wrong count would shift all
    // that follows.
    Stream& Folder(int32_t id, const std::u16string& name, int32_t count)
    {
        return Long(id).Long(0).Byte(DAT_Folder).Text(name).Block(DAT_Ided, count);
    }
};

// Root: Folder (inner, second), name, multi (two lines), lone (a lone surrogate), emoji (a pair),
// unix (a bare line feed).
ByteBuf Sample()
{
    return Stream()
        .Block(DAT_Ided, 6)
        .Folder(5, u"Folder", 2)
        .Value(7, u"inner", u"in1")
        .Value(8, u"second", u"in2")
        .Value(9, u"name", u"Привет")
        .Value(10, u"multi", u"line1\r\nline2")
        .Value(11, u"lone", u"a\xD800z")
        .Value(12, u"emoji", u"\U0001F600")
        .Value(13, u"unix", u"a\nb")
        .b;
}

// The stream is flushed and closed on return, so the file can be opened at once. Truncating lets a
// test that loops start again from the same bytes.
void WriteFile(const std::string& path, const ByteBuf& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty buffer, so a comparison with expected content
// fails instead of throwing.
ByteBuf ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return ByteBuf(std::istreambuf_iterator<char>(in), {});
}

// sendEvent delivers at once, so the handlers have run by the time this returns. The character
// travels in the event's text, which is why Type can pass 0 as the key.
void Key(QWidget& target, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &release);
}

class DatEditorTest : public MainWindowTest {
protected:
    std::string datPath() const { return root / "test.dat"; }
    DatEditorPage& dat() { return f().dat; }
    FileListBox& list() { return *f().lstDAT; }
    TextBox& text() { return C<TextBox>("txtText"); }

    void Open(const std::string& path)
    {
        // The answer has to be in place before the click, because the click both asks for the path
        // and loads the file.
        dialogs.openAnswer = {path};
        ClickOn(C<StyleButton>("cmdDAT_Open"));
    }
    // The window with the DAT editor's page shown.
    void Begin()
    {
        Start();
        f().SelectPage(kPageDATEditor);
    }
    void StartWith(const ByteBuf& bytes = Sample())
    {
        WriteFile(datPath(), bytes);
        Begin();
        Open(datPath());
        // A failed ASSERT leaves this helper only; the test that called it goes on with its next
        // line.
        ASSERT_TRUE(dat().m_bDATOpened);
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < list().ListCount(); ++i)
            rows.push_back(list().List(i));
        return rows;
    }
    // Takes the first row with this text. Where siblings share a name, the tests set the row
    // number themselves, as this would find the first twin each time.
    void Select(const std::string& name)
    {
        for (int32_t i = 0; i < list().ListCount(); ++i)
            if (list().List(i) == name) {
                list().SetListIndex(i);
                return;
            }
        ADD_FAILURE() << "no row " << name;
    }
    void Enter() { Key(list(), Qt::Key_Return, "\r"); }
    // Types at the end of the value box as the user does.
    void Type(const QString& typed)
    {
        // The caret counts UTF-16 units while Text() is UTF-8: "Привет" is 12 bytes but 6 units,
        // so the length is taken after the conversion.
        text().SetSelStart(static_cast<int>(QString::fromStdString(text().Text()).size()));
        // Keys go to the inner widget that holds the focus for the box. Each character is a key
        // press of its own, so the page sees one edit per character.
        QWidget* editor = text().focusProxy();
        for (QChar c : typed)
            Key(*editor, 0, QString(c));
    }
    bool Enabled(const char* name) { return C<QWidget>(name).isEnabled(); }
    // Decodes the file on disk anew, so an edit shows here only once it has been saved. For
    // siblings with the same path the first one found is returned.
    std::u16string ValueOf(const std::u16string& path)
    {
        for (const DAT_Node& n : DAT_Open(datPath()).Nodes)
            if (n.Path() == path)
                return std::u16string(n.Value.View());
        // A marker that differs from an empty value, so a lost node is not mistaken for an empty
        // one.
        return u"<missing>";
    }
};

TEST_F(DatEditorTest, OpenShowsTheRootInViewTwo)
{
    StartWith();
    ASSERT_EQ(dialogs.opened.size(), 1u);
    const std::vector<std::pair<std::string, std::string>> filters = {{"DAT файлы (*.dat)", "*.dat"},
                                                                       {"Все файлы (*.*)", "*.*"}};
    EXPECT_EQ(dialogs.opened[0].filters, filters);
    EXPECT_EQ(dialogs.opened[0].filterIndex, 1);
    EXPECT_EQ(f().CurrentView(), 2);
    EXPECT_TRUE(list().isVisible());
    // Only the root's direct children are listed, after the ".." row; inner and second stay hidden
    // until Folder is entered.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "Folder", "name", "multi", "lone", "emoji", "unix"}));
    EXPECT_EQ(list().ListIndex(), 0);
    EXPECT_EQ(g_Options.OpenDir, root.path());
    for (const char* name : {"cmdDAT_Open", "cmdDAT_Save", "cmdDAT_SaveAs", "cmdDAT_Close", "chkDAT_ZL"})
        EXPECT_TRUE(Enabled(name)) << name;
    // The selected row is "..", which has no value to edit.
    EXPECT_FALSE(Enabled("txtText"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DatEditorTest, IntoAFolderAndBackReselectsItsRow)
{
    StartWith();
    Select("Folder");
    Enter();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "inner", "second"}));
    EXPECT_EQ(C<TextBox>("txtPath").Text(), "Folder");
    EXPECT_EQ(dat().Depth(), 1);
    Key(list(), Qt::Key_Backspace, "\b");
    EXPECT_EQ(dat().Depth(), 0);
    // Going up lands on the folder just left, not on the first row, so the user keeps their place.
    EXPECT_EQ(list().List(list().ListIndex()), "Folder");
    EXPECT_EQ(C<TextBox>("txtPath").Text(), "");
}

TEST_F(DatEditorTest, RowsFillTheTextBoxExactlyOrReadOnly)
{
    StartWith();
    // Two separate states: a value that would not survive the trip through the box is enabled but
    // locked, so it can still be read, while rows without a value disable the box.
    struct Case {
        const char* row;
        std::string shown;
        bool enabled, locked;
    } cases[] = {
        {"name", "Привет", true, false},
        {"multi", "line1\r\nline2", true, false},
        // A lone surrogate has no exact UTF-8 form: shown, not editable.
        {"lone", "a\xEF\xBF\xBDz", true, true},
        {"emoji", "\xF0\x9F\x98\x80", true, false},
        // The box gives every line end back as CR LF.
        {"unix", "a\r\nb", true, true},
        {"Folder", "", false, false},
        {"..", "", false, false},
    };
    for (const Case& c : cases) {
        Select(c.row);
        EXPECT_EQ(text().Text(), c.shown) << c.row;
        EXPECT_EQ(text().isEnabled(), c.enabled) << c.row;
        EXPECT_EQ(text().Locked(), c.locked) << c.row;
    }
    // Keys typed into a locked box must not raise the changed flag; otherwise a later save could
    // replace the surrogate with the U+FFFD shown in its place.
    Select("lone");
    Type("x");
    EXPECT_FALSE(dat().m_bDATChanged);
    EXPECT_EQ(ValueOf(u"lone"), u"a\xD800z");
}

TEST_F(DatEditorTest, TypedEditsAreKeptSavedAndReopened)
{
    StartWith();
    Select("name");
    Type("!");
    // Enter types no line break.
    Key(*text().focusProxy(), Qt::Key_Return, "\r");
    EXPECT_TRUE(dat().m_bDATChanged);
    EXPECT_EQ(text().Text(), "Привет!");
    // Leaving the row and coming back refills the box, which proves that the edit reached the tree
    // and was not just left in the widget.
    Select("multi");
    Select("name");
    EXPECT_EQ(text().Text(), "Привет!");
    ClickOn(C<StyleButton>("cmdDAT_Save"));
    EXPECT_FALSE(dat().m_bDATChanged);
    EXPECT_TRUE(Enabled("cmdDAT_Open"));
    EXPECT_TRUE(Enabled("cmdDAT_Save"));
    EXPECT_EQ(ValueOf(u"name"), u"Привет!");
    EXPECT_EQ(ValueOf(u"lone"), u"a\xD800z") << "values not edited are written as they were";
    // Opening a file over one with edits would ask first, so the lack of a message shows that the
    // save cleared the changed state.
    Open(datPath());
    EXPECT_TRUE(messages.shown.empty()) << "nothing changed since the save";
    Select("name");
    EXPECT_EQ(text().Text(), "Привет!");
}

TEST_F(DatEditorTest, TabAndShiftTabLeaveTheValueBoxAndTypeNothing)
{
    StartWith();
    f().activateWindow();
    for (const char* row : {"name", "multi"}) {
        Select(row);
        const std::string shown = text().Text();
        QWidget* editor = text().focusProxy();
        for (const auto& [key, mods] : {std::pair{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Backtab, Qt::ShiftModifier}}) {
            // The focus is set again for each key because the key before it moved it away. The
            // check that follows matters: without it the test would pass if the editor never had
            // the focus.
            editor->setFocus();
            ASSERT_EQ(f().focusWidget(), editor);
            // The event carries a tab character as its text, so an editor that took the key as
            // typing would change the value and fail the comparison below.
            QKeyEvent press(QEvent::KeyPress, key, mods, "\t");
            QApplication::sendEvent(editor, &press);
            EXPECT_NE(f().focusWidget(), editor) << row;
        }
        EXPECT_EQ(text().Text(), shown);
    }
    EXPECT_FALSE(dat().m_bDATChanged);
}

TEST_F(DatEditorTest, CompressedBoxAsksNothingAndSavesPacked)
{
    StartWith();
    ClickOn(C<XP_CheckBox>("chkDAT_ZL"));
    // The box changes how the file will be written, not its values, so Packed is set while the
    // changed flag stays clear and no question comes.
    EXPECT_TRUE(dat().m_DAT.Packed);
    EXPECT_FALSE(dat().m_bDATChanged);
    ClickOn(C<StyleButton>("cmdDAT_Save"));
    const ByteBuf saved = ReadFile(datPath());
    // Guards the iterator arithmetic on the next line against a shorter file.
    ASSERT_GE(saved.size(), 4u);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "ZL01");
    ClickOn(C<StyleButton>("cmdDAT_Close"));
    EXPECT_TRUE(messages.shown.empty());
    // Closing clears the box, so the 1 seen after reopening must have come from the file itself.
    EXPECT_EQ(C<XP_CheckBox>("chkDAT_ZL").Value(), 0);
    Open(datPath());
    EXPECT_EQ(C<XP_CheckBox>("chkDAT_ZL").Value(), 1);
    EXPECT_EQ(Rows().size(), 7u);
}

TEST_F(DatEditorTest, CloseWithEditsAsksAndEachAnswerDoesWhatItSays)
{
    const struct {
        MsgResult answer;
        bool closed;
        std::u16string onDisk;
    } cases[] = {
        {MsgResult::Yes, true, u"Привет?"},
        {MsgResult::No, true, u"Привет"},
        {MsgResult::Cancel, false, u"Привет"},
    };
    for (const auto& c : cases) {
        // Each pass writes the sample again and starts a new window, so the answer of one pass
        // leaves nothing for the next.
        StartWith();
        Select("name");
        Type("?");
        // Shown messages pile up over the passes; cleared here, the count of one below belongs to
        // this close alone.
        messages.shown.clear();
        messages.answer = c.answer;
        ClickOn(C<StyleButton>("cmdDAT_Close"));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Файл test.dat был изменен. Сохранить изменения?");
        EXPECT_EQ(messages.shown[0].title, "Вопрос");
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
        EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNoCancel);
        // Yes and No both end with no file open and no pending change. Cancel leaves both flags
        // set, as if the button had not been pressed.
        EXPECT_EQ(dat().m_bDATOpened, !c.closed);
        EXPECT_EQ(dat().m_bDATChanged, !c.closed);
        EXPECT_EQ(Enabled("cmdDAT_Save"), !c.closed);
        EXPECT_EQ(ValueOf(u"name"), c.onDisk);
        // After Cancel the edit is still pending, so closing the window asks again; No lets it
        // close and the next pass begin.
        messages.answer = MsgResult::No;
        ASSERT_TRUE(Close());
    }
}

TEST_F(DatEditorTest, UpAtTheRootAsksAndLeavesTheViewEvenWhenCancelled)
{
    StartWith();
    Select("name");
    Type("!");
    messages.answer = MsgResult::Cancel;
    Key(list(), Qt::Key_Backspace, "\b");
    EXPECT_EQ(messages.shown.size(), 1u);
    // Cancel protects the file and the edit, not the view: the list still goes back to view 0 with
    // the DAT left open behind it.
    EXPECT_EQ(f().CurrentView(), 0);
    EXPECT_TRUE(dat().m_bDATOpened);
    EXPECT_TRUE(dat().m_bDATChanged);
    // Back in the DAT view the edit is still there.
    f().SelectView(2);
    Select("name");
    EXPECT_EQ(text().Text(), "Привет!");
    // The edit is still pending here, so any question from now on is answered with No.
    messages.answer = MsgResult::No;
}

TEST_F(DatEditorTest, TheDeepestTreeIsWalkedDownAndBackUp)
{
    // kDatMaxDepth nested folders "f", ids 100 up, a value at the bottom.
    Stream s;
    s.Block(DAT_Ided, 1);
    for (int i = 0; i < kDatMaxDepth; ++i)
        s.Folder(100 + i, u"f", 1);
    s.Value(1, u"end", u"bottom");
    StartWith(s.b);
    // Each level holds a single "f", so selecting by name is unambiguous on the way down.
    for (int i = 0; i < kDatMaxDepth; ++i) {
        Select("f");
        Enter();
    }
    EXPECT_EQ(dat().Depth(), kDatMaxDepth);
    // The stack holds the ids of the folders entered, innermost last. The first folder has id 100,
    // so the deepest has 100 + kDatMaxDepth - 1.
    EXPECT_EQ(dat().m_lDATStack.back(), 100 + kDatMaxDepth - 1);
    Select("end");
    EXPECT_EQ(text().Text(), "bottom");
    // Goes up one level per key. The row is checked at each step, so i in the message tells at
    // which depth the reselection failed.
    for (int i = kDatMaxDepth; i > 0; --i) {
        Key(list(), Qt::Key_Backspace, "\b");
        ASSERT_EQ(list().List(list().ListIndex()), "f") << i;
    }
    EXPECT_EQ(dat().Depth(), 0);
    EXPECT_EQ(C<TextBox>("txtPath").Text(), "");
}

TEST_F(DatEditorTest, NotADatFileIsRefusedWithTheButtonsDisabled)
{
    StartWith();
    const std::string junk = root / "junk.dat";
    WriteFile(junk, ByteBuf{'n', 'o', 't', ' ', 'a', ' ', 'd', 'a', 't'});
    Open(junk);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Invalid or crypted file.");
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Critical);
    // The file that was open before is gone too: a refused open leaves the page empty instead of
    // returning to the earlier tree.
    EXPECT_FALSE(dat().m_bDATOpened);
    EXPECT_TRUE(Enabled("cmdDAT_Open"));
    for (const char* name : {"cmdDAT_Save", "cmdDAT_SaveAs", "cmdDAT_Close", "chkDAT_ZL", "txtText"})
        EXPECT_FALSE(Enabled(name)) << name;
}

TEST_F(DatEditorTest, SaveIntoAReadOnlyFolderKeepsTheOldFileAndTheEdits)
{
    const std::string folder = root / "locked";
    fs::create_directories(folder);
    const std::string path = folder + "/test.dat";
    WriteFile(path, Sample());
    Begin();
    Open(path);
    Select("name");
    Type("!");
    ::chmod(root.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    // Root writes anywhere: the save is made as nobody.
    const bool asRoot = ::geteuid() == 0;
    // setfsuid changes only the identity used for file access, so the process stays root and can
    // switch back later. The root folder's mode 0755 lets that identity reach the inner folder,
    // whose 0555 refuses new entries.
    if (asRoot)
        ::setfsuid(65534);
    ClickOn(C<StyleButton>("cmdDAT_Save"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "File access denied.");
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_TRUE(dat().m_bDATChanged);
    EXPECT_TRUE(Enabled("cmdDAT_Save"));
    EXPECT_TRUE(Enabled("cmdDAT_Open"));
    // Yes to the question with a save that fails keeps the file and the program open.
    messages.answer = MsgResult::Yes;
    // The question and then the error are both shown here, which is why the later check looks at
    // the last message and not at the count.
    ClickOn(C<StyleButton>("cmdDAT_Close"));
    EXPECT_TRUE(dat().m_bDATOpened);
    EXPECT_FALSE(Close());
    ASSERT_TRUE(window);
    EXPECT_EQ(messages.shown.back().text, "File access denied.");
    // Save As to another folder fails there too and keeps the old name.
    dialogs.saveAnswer = folder + "/other.dat";
    ClickOn(C<StyleButton>("cmdDAT_SaveAs"));
    // The page takes a new name only after a successful write; otherwise the next plain save would
    // go to a file that was never made.
    EXPECT_EQ(dat().m_sDATFile, path);
    if (asRoot)
        ::setfsuid(0);
    ::chmod(folder.c_str(), 0755);
    // The refused saves must leave neither a changed test.dat nor a partly written other.dat.
    EXPECT_EQ(ReadFile(path), Sample());
    EXPECT_FALSE(fs::exists(folder + "/other.dat"));
    // Writable again, Save As takes the new name once it is written.
    ClickOn(C<StyleButton>("cmdDAT_SaveAs"));
    // The dialog still answers with other.dat from the refused attempt, so the same click now
    // succeeds and the edit counts as saved.
    EXPECT_EQ(dat().m_sDATFile, folder + "/other.dat");
    EXPECT_FALSE(dat().m_bDATChanged);
    messages.answer = MsgResult::No;
}

TEST_F(DatEditorTest, AfterCloseTheRootButtonListsNothing)
{
    StartWith();
    ClickOn(C<StyleButton>("cmdDAT_Close"));
    EXPECT_EQ(list().ListCount(), 0);
    EXPECT_EQ(dat().m_DAT.Count, 0);
    f().SelectView(2);
    // Emitting the signal runs the connected handlers directly, without a mouse click. With the
    // tree empty they must cope with having no root to list.
    emit C<StyleButton>("cmdRoot").Click();
    EXPECT_EQ(list().ListCount(), 0);
    EXPECT_FALSE(Enabled("txtText"));
    // Up on the empty list goes back to the files.
    emit C<StyleButton>("cmdSub").Click();
    EXPECT_EQ(f().CurrentView(), 0);
}

TEST_F(DatEditorTest, ChildOfAnotherTypeGetsNoRowAndEditsLandOnTheRightNode)
{
    // The child with type byte 7 stays in the tree but gets no row, so row and node numbers drift
    // apart: "b" is row 2 but node 3, after the root, "a" and "x". An edit that used the row
    // number would land on "x".
    StartWith(Stream()
                  .Block(DAT_Plain, 3)
                  .Byte(DAT_Value).Text(u"a").Text(u"first")
                  .Byte(7).Text(u"x").Text(u"other")
                  .Byte(DAT_Value).Text(u"b").Text(u"second")
                  .b);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "a", "b"}));
    Select("b");
    EXPECT_EQ(text().Text(), "second");
    Type("!");
    ASSERT_EQ(dat().m_DAT.Nodes.size(), 4u);
    EXPECT_EQ(dat().m_DAT.Nodes[3].Value, u"second!");
    EXPECT_EQ(dat().m_DAT.Nodes[2].Value, u"other");
    ClickOn(C<StyleButton>("cmdDAT_Save"));
    EXPECT_EQ(ValueOf(u"b"), u"second!");
    // The child without a row must also survive the save with its value unchanged.
    EXPECT_EQ(ValueOf(u"x"), u"other");
    EXPECT_EQ(ValueOf(u"a"), u"first");
}

TEST_F(DatEditorTest, SiblingFoldersOfOneNameEachListTheirOwnChildren)
{
    // A{x}, A{y}, and a plain value between them; the ids tell the folders apart.
    StartWith(Stream()
                  .Block(DAT_Ided, 3)
                  .Folder(1, u"A", 1)
                  .Value(2, u"x", u"from the first")
                  .Value(3, u"between", u"v")
                  .Folder(4, u"A", 1)
                  .Value(5, u"y", u"from the second")
                  .b);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "A", "between", "A"}));
    struct Case {
        int32_t row;
        const char* child;
        const char* value;
    } cases[] = {{1, "x", "from the first"}, {3, "y", "from the second"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        // Chosen by row number, since both folders read "A" and a search by name would enter the
        // first one twice.
        list().SetListIndex(c.row);
        Enter();
        EXPECT_EQ(Rows(), (std::vector<std::string>{"..", c.child}));
        // The caption counts the folder's children and leaves out the ".." row.
        EXPECT_EQ(C<Label>("lblFiles").Caption(), " Объектов: 1");
        Select(c.child);
        EXPECT_EQ(text().Text(), c.value);
        // An edit lands on that folder's own child.
        Type("!");
        // Nodes lie in the order they were read: root 0, A 1, x 2, between 3, A 4, y 5. So row 1
        // leads to node 2 and row 3 to node 5.
        EXPECT_EQ(dat().m_DAT.Nodes[static_cast<size_t>(c.row == 1 ? 2 : 5)].Value,
                  QString(c.value).append('!').toStdU16String());
        Key(list(), Qt::Key_Backspace, "\b");
        EXPECT_EQ(list().ListIndex(), c.row);
    }
}

// With equal names and equal ids at both levels, neither a path nor a chain of ids can tell the
// twins apart; the page has to remember which node was entered.
TEST_F(DatEditorTest, TwinFoldersOfOneNameAndIdEachShowAndEditTheirOwn)
{
    // A{x, S{p}}, between, A{y, S{q}}: the twins differ only by their place among the siblings.
    const ByteBuf file = Stream()
                             .Block(DAT_Ided, 3)
                             .Folder(1, u"A", 2)
                             .Value(2, u"x", u"first x")
                             .Folder(9, u"S", 1)
                             .Value(3, u"p", u"first p")
                             .Value(4, u"between", u"v")
                             .Folder(1, u"A", 2)
                             .Value(2, u"y", u"second y")
                             .Folder(9, u"S", 1)
                             .Value(3, u"q", u"second q")
                             .b;
    StartWith(file);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "A", "between", "A"}));
    struct Case {
        int32_t row;
        const char *child, *inner, *value;
        // Counting in reading order gives root 0, A 1, x 2, S 3, p 4, between 5, A 6, y 7, S 8, q
        // 9, hence 4 and 9 in the cases.
        size_t node;  // the inner value's place in the tree
    } cases[] = {{1, "x", "p", "first p", 4}, {3, "y", "q", "second q", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        list().SetListIndex(c.row);
        Enter();
        EXPECT_EQ(Rows(), (std::vector<std::string>{"..", c.child, "S"}));
        Select("S");
        Enter();
        EXPECT_EQ(Rows(), (std::vector<std::string>{"..", c.inner}));
        Select(c.inner);
        EXPECT_EQ(text().Text(), c.value);
        Type("!");
        EXPECT_EQ(dat().m_DAT.Nodes[c.node].Value, QString(c.value).append('!').toStdU16String());
        // Back up, each level with the row of the very folder left.
        Key(list(), Qt::Key_Backspace, "\b");
        EXPECT_EQ(Rows(), (std::vector<std::string>{"..", c.child, "S"}));
        EXPECT_EQ(list().ListIndex(), 2);
        Key(list(), Qt::Key_Backspace, "\b");
        EXPECT_EQ(list().ListIndex(), c.row);
    }
    // Saved as it was read, the two edits in their own places.
    ClickOn(C<StyleButton>("cmdDAT_Save"));
    const DAT_Tree saved = DAT_Open(datPath());
    ASSERT_EQ(saved.Count, 10);
    EXPECT_EQ(saved.Nodes[4].Value, u"first p!");
    EXPECT_EQ(saved.Nodes[9].Value, u"second q!");
    // The expected file is the original decoded, changed at the same two nodes and encoded again.
    // Comparing all the bytes also catches an edit that strayed to a node not checked above.
    DAT_Tree before = DAT_Decode(file);
    before.Nodes[4].Value = std::u16string(u"first p!");
    before.Nodes[9].Value = std::u16string(u"second q!");
    EXPECT_EQ(ReadFile(datPath()), DAT_Encode(before));
}

TEST_F(DatEditorTest, ClosingTheProgramWithEditsAsks)
{
    StartWith();
    Select("name");
    Type("!");
    messages.answer = MsgResult::Cancel;
    EXPECT_FALSE(Close());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Файл test.dat был изменен. Сохранить изменения?");
    EXPECT_TRUE(dat().m_bDATChanged);
    // The same window is closed twice: Cancel must leave it fully usable, so that this second
    // close can ask again and save.
    messages.answer = MsgResult::Yes;
    EXPECT_TRUE(Close());
    EXPECT_EQ(ValueOf(u"name"), u"Привет!");
}

TEST_F(DatEditorTest, AClosePutOffForARunningOperationAsksAgainWhenItComes)
{
    StartWith();
    // An operation that yields until the close tells it to stop, as a long save does.
    QTimer::singleShot(0, &f(), [this] { f().cmdClose_Click(); });
    // This loop plays the running operation; the timer's close click is delivered inside DoEvents.
    // The limit turns a close that never comes into a failed assertion instead of a hang.
    for (int i = 0; i < 10000 && !f().m_bClosing; ++i)
        DoEvents();
    ASSERT_TRUE(f().m_bClosing);
    EXPECT_TRUE(messages.shown.empty()) << "nothing was changed yet";
    // Typed before the operation has returned.
    Select("name");
    Type("!");
    messages.answer = MsgResult::Cancel;
    // The close that was put off arrives through the event queue once the loop above has ended. It
    // has to look at the edits afresh, since there were none when the button was clicked.
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Файл test.dat был изменен. Сохранить изменения?");
    EXPECT_FALSE(f().Unloaded());
    EXPECT_FALSE(f().m_bClosing) << "the program works on";
    messages.answer = MsgResult::Yes;
    EXPECT_TRUE(Close());
    EXPECT_EQ(ValueOf(u"name"), u"Привет!");
    // The flag is global and outlives this window, so it is cleared for tests that run later in
    // the same process.
    g_bAbort = false;
}

TEST_F(DatEditorTest, AClosePutOffForARunningOperationAsksOnceAboutTheSameEdits)
{
    StartWith();
    Select("name");
    Type("!");
    messages.answer = MsgResult::No;
    // An operation that yields until the close tells it to stop, as a long save does.
    QTimer::singleShot(0, &f(), [this] { f().cmdClose_Click(); });
    for (int i = 0; i < 10000 && !f().m_bClosing; ++i)
        DoEvents();
    ASSERT_TRUE(f().m_bClosing);
    // Here the edit exists before the click, so the question is asked and answered with No while
    // the operation still runs. The later close must use that answer and not ask again.
    ASSERT_EQ(messages.shown.size(), 1u);
    // Unwound: the close that was put off comes.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(f().Unloaded());
    EXPECT_EQ(messages.shown.size(), 1u) << "one question per close";
    EXPECT_EQ(ValueOf(u"name"), u"Привет") << "the edit was dropped";
    g_bAbort = false;
}

TEST_F(DatEditorTest, ASignalAsksAsTheCloseButtonDoes)
{
    ::signal(SIGTERM, SIG_DFL);
    // The default action is restored before the window starts, because the start puts its own
    // handling in place; the other way round, the signal would simply kill the test.
    StartWith();
    Select("name");
    Type("!");
    messages.answer = MsgResult::Cancel;
    ::kill(::getpid(), SIGTERM);
    // The signal leads to a question only when events are processed, so the loop keeps pumping
    // until a message appears or the rounds run out.
    for (int i = 0; i < 100 && messages.shown.empty(); ++i)
        QApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Файл test.dat был изменен. Сохранить изменения?");
    EXPECT_FALSE(f().Unloaded());
    // Answered: the next signal is a first one again.
    messages.answer = MsgResult::Yes;
    ::kill(::getpid(), SIGTERM);
    for (int i = 0; i < 100 && !f().Unloaded(); ++i)
        QApplication::processEvents();
    EXPECT_TRUE(f().Unloaded());
    // One question per signal: the first answered with Cancel, the second with Yes.
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(ValueOf(u"name"), u"Привет!");
}

class DatEditorDeathTest : public DatEditorTest {
protected:
    // The child runs the test again from its start (Qt's threads forbid a plain fork).
    DatEditorDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    // Runs before the base fixture is destroyed, so a message shown from there no longer enters a
    // hook that captured this object, and the settings file is writable again.
    ~DatEditorDeathTest() override
    {
        messages.onShow = nullptr;
        ::chmod(optionsPath().c_str(), 0644);
        messages.answer = MsgResult::No;
    }
    // Static, so hooks and timers can call it without capturing the test. The fixed number of
    // rounds lets it return even when the expected end does not come.
    static void RunEvents()
    {
        for (int i = 0; i < 100; ++i)
            QApplication::processEvents();
    }
    // An edit and a settings file that cannot be written, whose save then shows on
    // standard error: it is tried before the end, and nothing waits for an answer.
    // Nobody answers the question; meanwhile runs while it is open.
    void EditUnanswered(std::function<void()> meanwhile)
    {
        // As in the signal test, this must come before StartWith, which sets up the window's own
        // handling.
        for (int signo : {SIGTERM, SIGHUP})
            ::signal(signo, SIG_DFL);
        StartWith();
        Select("name");
        Type("!");
        ASSERT_EQ(::chmod(optionsPath().c_str(), 0444), 0);
        // The hook runs while the question is open. It holds a copy of meanwhile, as it is called
        // long after this method has returned, and then pumps events so that a signal sent by
        // meanwhile is noticed before any answer.
        messages.onShow = [meanwhile] {
            meanwhile();
            RunEvents();
        };
    }
};

TEST_F(DatEditorDeathTest, ASecondSignalWhileTheQuestionIsOpenEndsAtOnceAfterSavingTheSettings)
{
    EditUnanswered([] { ::kill(::getpid(), SIGTERM); });
    // The first signal raises the question, its hook sends the second, and the events pumped there
    // end the process. The pattern needs the failed settings save on standard error, which proves
    // it was tried before the end.
    EXPECT_EXIT(
        {
            ::kill(::getpid(), SIGTERM);
            RunEvents();
        },
        testing::KilledBySignal(SIGTERM), "File access denied\\.\n.*Options\\.ini");
}

TEST_F(DatEditorDeathTest, TwoSignalsThatComeTogetherEndAtOnceAfterSavingTheSettings)
{
    // No signal is sent from the hook, since both are already pending. They are two different ones
    // because equal pending signals may merge into one, and the expected end is by the second,
    // SIGHUP.
    EditUnanswered([] {});
    // Both are waiting before the program reads either, as from a session manager.
    EXPECT_EXIT(
        {
            ::kill(::getpid(), SIGTERM);
            ::kill(::getpid(), SIGHUP);
            RunEvents();
        },
        testing::KilledBySignal(SIGHUP), "File access denied\\.\n.*Options\\.ini");
}

TEST_F(DatEditorDeathTest, ASecondSignalDuringAPackLeavesNoTemporaryArchive)
{
    // The child runs the test again from its start: it packs in the parent's folder.
    const char* given = std::getenv("TARNWICK_TEST_PACK_DIR");
    const std::string folder = given ? given : root / "pack";
    // The variable is set in the parent so that the child, which starts the test over, finds it
    // and uses the same folder. That lets the parent inspect what the killed child left behind.
    ScopedEnv shared("TARNWICK_TEST_PACK_DIR", folder);
    fs::create_directories(folder + "/src");
    for (int i = 0; i < 5; ++i)
        WriteFile(folder + "/src/f" + std::to_string(i) + ".bin", ByteBuf(300000, static_cast<uint8_t>(i)));
    // Two known bytes stand for an existing archive: they make the pack ask about replacing it and
    // show afterwards whether it was touched.
    WriteFile(folder + "/out.pkg", {'q', 'q'});
    EditUnanswered([] {});
    f().pack.txtPack_Folder->SetText(folder + "/src");
    f().pack.txtPack_FileName->SetText(folder + "/out.pkg");
    // Yes to replacing the archive; the question about the edit waits while the second signal comes.
    messages.answer = MsgResult::Yes;
    // Replaces the hook that EditUnanswered set, so it has to come after that call. The question
    // about replacing the archive passes straight through to Yes; only the one about the edit
    // brings the second signal.
    messages.onShow = [this] {
        if (messages.shown.back().text.starts_with("Файл test.dat")) {
            ::kill(::getpid(), SIGTERM);
            RunEvents();
        }
    };
    EXPECT_EXIT(
        {
            QTimer::singleShot(0, &f(), [] {
                ::kill(::getpid(), SIGTERM);
                RunEvents();
            });
            f().pack.cmdPack_Click();
        },
        testing::KilledBySignal(SIGTERM), "File access denied\\.\n.*Options\\.ini");
    EXPECT_EQ(ReadFile(folder + "/out.pkg"), (ByteBuf{'q', 'q'}));
    // The iterator skips "." and "..", so a name that starts with a dot here is a file left over
    // from the pack.
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
}

TEST_F(DatEditorTest, ASaveOntoAFullDiskIsToldAndKeepsTheEditAndTheFile)
{
    // A disk of 65536 bytes, large enough for the sample. It is filled only after the file is open
    // and edited, so that the save is the step that fails.
    SmallDisk disk(64 << 10);
    const std::string path = disk / "test.dat";
    WriteFile(path, Sample());
    Begin();
    Open(path);
    Select("name");
    Type("!");
    disk.Fill();
    ClickOn(C<StyleButton>("cmdDAT_Save"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Disk full.");
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_TRUE(dat().m_bDATChanged);
    // The old bytes are still complete, so the save may not empty test.dat before the new content
    // is written.
    EXPECT_EQ(ReadFile(path), Sample());
    messages.answer = MsgResult::No;
    // Closed inside the test body, while the disk still exists: the local disk is destroyed before
    // the fixture is.
    ASSERT_TRUE(Close());
}

TEST_F(DatEditorTest, WhileTheFileLoadsThePageIsBusy)
{
    WriteFile(datPath(), Sample());
    Begin();
    Open(datPath());
    // A pending edit makes the second open ask; No drops it and lets the load go ahead. That
    // question is separate from the two file dialogs counted below.
    Select("name");
    Type("!");
    messages.answer = MsgResult::No;
    // Each flag starts at the opposite of what is expected, so the checks also fail if the timer
    // never fires during the load.
    bool sawBusy = false, textEnabled = true, openEnabled = true;
    // Runs from the first yield of the next load.
    QTimer::singleShot(0, &f(), [&] {
        sawBusy = dat().Busy();
        openEnabled = Enabled("cmdDAT_Open");
        textEnabled = Enabled("txtText");
        // Nothing nests: another open, a close or the list's keys are ignored.
        emit C<StyleButton>("cmdDAT_Open").Click();
        emit list().DblClick();
        // The handler takes the key code from a variable; 8 is Backspace, which at the root would
        // leave the DAT view if it were not ignored.
        int16_t back = 8;
        dat().lstDAT_KeyPress(back);
    });
    Open(datPath());
    EXPECT_TRUE(sawBusy);
    EXPECT_FALSE(openEnabled);
    EXPECT_FALSE(textEnabled);
    EXPECT_FALSE(dat().Busy());
    // Two dialogs for the two calls of Open: the click emitted during the load added none.
    EXPECT_EQ(dialogs.opened.size(), 2u);
    EXPECT_EQ(f().CurrentView(), 2);
    EXPECT_EQ(Rows().size(), 7u);
    EXPECT_TRUE(Enabled("cmdDAT_Open"));
    EXPECT_TRUE(Enabled("cmdDAT_Save"));

    // And while it saves: no edit lands between the encoding and the changed flag.
    Select("name");
    Type("?");
    bool saveBusy = false, saveText = true, closeEnabled = true;
    QTimer::singleShot(0, &f(), [&] {
        saveBusy = dat().Busy();
        saveText = Enabled("txtText");
        closeEnabled = Enabled("cmdDAT_Close");
        emit C<StyleButton>("cmdDAT_Close").Click();
        // Closing the program now would lose the edits if the save failed.
        window->close();
    });
    ClickOn(C<StyleButton>("cmdDAT_Save"));
    // Gives a close left in the queue the chance to arrive, so that the next line proves the
    // window really stayed.
    QApplication::processEvents();
    EXPECT_FALSE(f().Unloaded());
    EXPECT_TRUE(saveBusy);
    EXPECT_FALSE(saveText);
    EXPECT_FALSE(closeEnabled);
    EXPECT_TRUE(dat().m_bDATOpened);
    EXPECT_FALSE(dat().m_bDATChanged);
    EXPECT_TRUE(Enabled("txtText"));
    EXPECT_EQ(ValueOf(u"name"), u"Привет?");
    // The count is taken just before the close, as the earlier question about the dropped edit is
    // still in the list.
    const size_t asked = messages.shown.size();
    EXPECT_TRUE(Close());
    EXPECT_EQ(messages.shown.size(), asked) << "saved: no question";
}

// The page with a file open and a value selected: an editable value on the window
// colour, a read-only one on the button face (also PNGs for review, into $TARNWICK_PNG_DIR).
TEST_F(DatEditorTest, PageRendered)
{
    StartWith();
    Select("multi");
    QApplication::processEvents();
    // The middle of the box lies below the short text, so it samples the plain background. The
    // small rectangle at the top left covers the start of the first line, where some ink proves
    // that the text was drawn.
    const QPoint inside(text().width() / 2, text().height() / 2);
    const QRect firstLine(4, 4, 40, 12);
    QImage shot = Snapshot(f(), "dat_editor_value");
    EXPECT_EQ(Rgb(shot, At(text(), inside)), Rgb(0x80000005));
    EXPECT_GT(Ink(shot, text(), firstLine), 0);
    Select("lone");
    // Lets the repaint caused by the new selection finish before the picture is taken.
    QApplication::processEvents();
    shot = Snapshot(f(), "dat_editor_locked");
    EXPECT_EQ(Rgb(shot, At(text(), inside)), Rgb(0x8000000F));
    EXPECT_GT(Ink(shot, text(), firstLine), 0);
}

} // namespace
