/*
 * Loads a DAT tree, lists one folder of it at a time, puts edits of the selected value straight
 * into the tree and writes the tree back. DAT_Load fills m_DAT, DAT_ShowNode copies the children
 * of one folder into m_DATList and maps list rows to them through m_RowNodes, and a row leads back
 * to its m_DAT node through the Index of the copy. While a load or save runs, busy_ turns the
 * handlers away and UpdateEnabling greys the controls. Closing asks about unsaved edits first, and
 * opening another file closes the current one first.
 */
#include "mainwindow/dat_editor_page.h"

#include <algorithm>
#include <cerrno>

#include <QString>

#include "controls/check_box.h"
#include "controls/file_list.h"
#include "controls/open_dialog.h"
#include "controls/save_dialog.h"
#include "controls/style_button.h"
#include "mainwindow/frm_main.h"
#include "platform/ui/controls.h"
#include "services/files.h"
#include "services/language.h"
#include "services/messages.h"
#include "services/options.h"
#include "services/ui/res_icons.h"

// Encodes UTF-16 as UTF-8 by hand, one code point per round of the loop, so that a broken
// surrogate gives U+FFFD and the rest of the value still comes through.
std::string DAT_ValueToText(std::u16string_view value)
{
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char32_t c = value[i];
        // The bound on i + 1 keeps a high surrogate at the very end from reading past the value. A
        // full pair uses up both units: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (value[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;  // a lone surrogate has no UTF-8 form
        // The lead byte tells the length and each following byte carries six bits: U+0424 becomes
        // D0 A4, U+FFFD becomes EF BF BD and U+1F600 becomes F0 9F 98 80.
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

std::u16string DAT_TextToValue(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

// Cuts at the last backslash: "a\b\c" gives "a\b", and "a" gives the empty path of the root.
std::u16string DAT_ParentPath(const std::u16string& path)
{
    const size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// For display only: a slash inside a node name looks the same as a separator here, so the result
// is not turned back into a node path.
std::string DAT_DisplayPath(const std::u16string& path)
{
    std::string shown = DAT_ValueToText(path);
    std::replace(shown.begin(), shown.end(), '\\', '/');
    return shown;
}

// --- Binding ------------------------------------------------------------------------------

void DatEditorPage::Bind()
{
    cmdDAT_Open = &f.Ctl<StyleButton>("cmdDAT_Open");
    cmdDAT_Save = &f.Ctl<StyleButton>("cmdDAT_Save");
    cmdDAT_SaveAs = &f.Ctl<StyleButton>("cmdDAT_SaveAs");
    cmdDAT_Close = &f.Ctl<StyleButton>("cmdDAT_Close");
    chkDAT_ZL = &f.Ctl<XP_CheckBox>("chkDAT_ZL");
    txtText = &f.Ctl<TextBox>("txtText");
    // This list comes from the form, not from this page's design rows, so f.lstDAT must be set
    // before Bind runs.
    lstDAT = f.lstDAT;

    // The form is the context object of these connections, so Qt drops them when the form goes;
    // the lambdas themselves hold the page.
    QObject::connect(cmdDAT_Open, &StyleButton::Click, &f, [this] { cmdDAT_Open_Click(); });
    QObject::connect(cmdDAT_Save, &StyleButton::Click, &f, [this] { cmdDAT_Save_Click(); });
    QObject::connect(cmdDAT_SaveAs, &StyleButton::Click, &f, [this] { cmdDAT_SaveAs_Click(); });
    QObject::connect(cmdDAT_Close, &StyleButton::Click, &f, [this] { cmdDAT_Close_Click(); });
    QObject::connect(chkDAT_ZL, &XP_CheckBox::Change, &f, [this] { chkDAT_ZL_Change(); });
    QObject::connect(txtText, &TextBox::Change, &f, [this] { txtText_Change(); });
    QObject::connect(txtText, &TextBox::KeyPress, &f, [this](int16_t& key) { txtText_KeyPress(key); });
    QObject::connect(lstDAT, &SurfaceWidget::Click, &f, [this] { lstDAT_Click(); });
    QObject::connect(lstDAT, &SurfaceWidget::DblClick, &f, [this] { lstDAT_DblClick(); });
    QObject::connect(lstDAT, &SurfaceWidget::KeyPress, &f, [this](int16_t& key) { lstDAT_KeyPress(key); });
}

// --- Enabling -------------------------------------------------------------------------------

void DatEditorPage::DAT_EnableButtons(bool enable)
{
    // Open is not among these, as it has to work with no file open.
    cmdDAT_Save->SetEnabled(enable);
    cmdDAT_SaveAs->SetEnabled(enable);
    cmdDAT_Close->SetEnabled(enable);
    chkDAT_ZL->SetEnabled(enable);
}

// Derives every state from m_bDATOpened, textShown_ and busy_, so it must be called after one of
// them changes. As textShown_ outlives a save, the text box comes back enabled when the save ends.
void DatEditorPage::UpdateEnabling()
{
    cmdDAT_Open->SetEnabled(!busy_);
    DAT_EnableButtons(m_bDATOpened && !busy_);
    txtText->setEnabled(textShown_ && !busy_);
}

// --- The rows ----------------------------------------------------------------------------------

const DAT_Node* DatEditorPage::RowEntry(int32_t row) const
{
    // Row 0 is the ".." row and a negative row means no selection; neither has an entry.
    if (row < 1 || static_cast<size_t>(row) > m_RowNodes.size())
        return nullptr;
    return &m_DATList.Nodes[static_cast<size_t>(m_RowNodes[static_cast<size_t>(row - 1)])];
}

// Goes from the row to its copy in m_DATList and from there by Index to the node in m_DAT. Edits
// have to reach the m_DAT node, because that tree is the one SaveTo writes.
DAT_Node* DatEditorPage::SelectedNode()
{
    const DAT_Node* entry = RowEntry(lstDAT->ListIndex());
    if (!entry || entry->Index < 0 || static_cast<size_t>(entry->Index) >= m_DAT.Nodes.size())
        return nullptr;
    return &m_DAT.Nodes[static_cast<size_t>(entry->Index)];
}

void DatEditorPage::DAT_ShowNode(const std::u16string& path, int32_t id, int32_t at)
{
    // The tree is being read or written, so the list, the path and the stacks stay as they are.
    if (busy_)
        return;
    m_sDATPath = path;
    // The empty path is the root: both stacks shrink to their root entry, whatever the depth was.
    // For another path the caller adjusts the stacks before calling.
    if (path.empty()) {
        m_lDATStack.assign(1, 0);
        m_lDATNodes.assign(1, 0);
    }
    // m_DATList and m_RowNodes are replaced before the list is touched, as the row lookups go
    // through them.
    m_DATList = m_bDATOpened ? DAT_GetChildren(m_DAT, path, id, at) : DAT_Tree{};
    m_RowNodes.clear();
    // The folder's own children come first; a later sibling folder of the same name may add its own after them.
    const size_t own = std::min(m_DATList.Nodes.size(), static_cast<size_t>(std::max(m_DATList.Count, 0)));
    for (size_t i = 0; i < own; ++i) {
        const uint8_t type = m_DATList.Nodes[i].Type;
        if (type == DAT_Folder || type == DAT_Value)
            m_RowNodes.push_back(static_cast<int32_t>(i));
    }
    lstDAT->Clear();
    // With no file open the list stays empty.
    if (!m_bDATOpened)
        return;
    // The ".." row is listed at the root too, where a double-click on it closes the file. It
    // repaints by itself only when no other row follows.
    lstDAT->AddItem("..", kItemParent, g_dibIcons[kIconFolderUp], -1, m_RowNodes.empty());
    for (size_t r = 0; r < m_RowNodes.size(); ++r) {
        const DAT_Node& node = m_DATList.Nodes[static_cast<size_t>(m_RowNodes[r])];
        const bool folder = node.Type == DAT_Folder;
        // Only the last row repaints: the list is drawn once.
        lstDAT->AddItem(DAT_ValueToText(node.Name), folder ? kItemFolder : kItemFile,
                        g_dibIcons[folder ? kIconFolder : kIconTXT], -1, r + 1 == m_RowNodes.size());
    }
    // Starts on "..", so no value is selected after a change of folder.
    lstDAT->SetListIndex(0);
}

void DatEditorPage::ShowLocked(bool locked)
{
    txtText->SetLocked(locked);
    // A read-only value on the face colour, so it does not look editable.
    txtText->SetBackColor(locked ? 0x8000000F : 0x80000005);
}

// Lowers m_bDATTextReady before emptying the box, so that txtText_Change does not take the empty
// text for an edit and wipe the selected value.
void DatEditorPage::ClearText()
{
    m_bDATTextReady = false;
    textShown_ = false;
    ShowLocked(false);
    txtText->SetText("");
    txtText->setEnabled(false);
}

// --- List events ---------------------------------------------------------------------------------

void DatEditorPage::lstDAT_Click()
{
    // Rows are selected while the list is filled behind another view too: the path
    // box and the count are that view's then.
    if (f.CurrentView() == 2) {
        f.browser.SetPathText(DAT_DisplayPath(m_sDATPath));
        f.viewer.Info_ShowFileCount(static_cast<int64_t>(m_RowNodes.size()));
    }
    // From here until the last line m_bDATTextReady is false, so filling the box below does not
    // count as an edit.
    ClearText();
    const DAT_Node* node = SelectedNode();
    if (!node || node->Type == DAT_Folder)
        return;
    // Read from the m_DAT node, not from its copy in m_DATList, which still has the value from
    // before any edit.
    const std::string text = DAT_ValueToText(node->Value);
    txtText->SetText(text);
    textShown_ = true;
    txtText->setEnabled(!busy_);
    // A value the box cannot hold exactly (a lone surrogate, a bare line feed) is only
    // shown: an edit would rewrite what the user never touched.
    const bool exact = DAT_TextToValue(txtText->Text()) == node->Value;
    ShowLocked(!exact);
    m_bDATTextReady = exact;
}

void DatEditorPage::lstDAT_DblClick()
{
    if (busy_)
        return;
    const int32_t r = lstDAT->ListIndex();
    // Both the ".." row and no selection at all go up one level.
    if (r <= 0) {
        if (m_sDATPath.empty()) {
            // Out of the tree; the browser changes view even when the close was cancelled.
            cmdDAT_Close_Click();
            f.SelectView(0);
            return;
        }
        const std::u16string parent = DAT_ParentPath(m_sDATPath);
        // Kept before the pop, as it identifies the row to select in the parent's list.
        const int32_t left = m_lDATNodes.back();
        // The root entry is never popped, so back() has a value. From stacks {0, 7} and {0, 12}
        // going up leaves {0} and {0}, and 12 is the position looked for below.
        if (m_lDATStack.size() > 1) {
            m_lDATStack.pop_back();
            m_lDATNodes.pop_back();
        }
        DAT_ShowNode(parent, m_lDATStack.back(), m_lDATNodes.back());
        f.browser.SetPathText(DAT_DisplayPath(parent));
        // The row of the very folder left, a twin of the same path and id passed over.
        for (size_t row = 0; row < m_RowNodes.size(); ++row) {
            // List rows count from 1 because ".." is row 0: a match at m_RowNodes[0] selects row
            // 1. Without a match the selection stays on "..".
            if (m_DATList.Nodes[static_cast<size_t>(m_RowNodes[row])].Index == left) {
                lstDAT->SetListIndex(static_cast<int32_t>(row) + 1);
                break;
            }
        }
        return;
    }
    const DAT_Node* entry = RowEntry(r);
    if (!entry || entry->Type != DAT_Folder)
        return;
    // Path, id and position are copied out first: DAT_ShowNode replaces m_DATList, and entry
    // points into it.
    const std::u16string path = entry->Path();
    const int32_t id = entry->Id;
    const int32_t at = entry->Index;
    f.browser.SetPathText(DAT_DisplayPath(path));
    // Pushed in step, so that both stacks keep the same length and their last entries describe the
    // folder shown.
    m_lDATStack.push_back(id);
    m_lDATNodes.push_back(at);
    DAT_ShowNode(path, id, at);
    if (auto* extract = f.Find<StyleButton>("cmdExtract"))
        extract->SetEnabled(false);
    f.viewer.Info_ShowFileCount(static_cast<int64_t>(m_RowNodes.size()));
}

void DatEditorPage::lstDAT_KeyPress(int16_t& keyAscii)
{
    // The key is zeroed as well as ignored, and the browser's shortcuts do not see it.
    if (busy_) {
        keyAscii = 0;
        return;
    }
    // 8 is Backspace. With no file open the list has no rows, not even "..", and the key goes to
    // the browser's shortcuts instead.
    if (keyAscii == 8 && lstDAT->ListCount() > 0) {
        f.browser.cmdSub_Click();
        return;
    }
    f.browser.lstFiles_KeyPress(keyAscii);
}

// --- The value ----------------------------------------------------------------------------------------

void DatEditorPage::txtText_Change()
{
    // Passes over text set by the program, read-only values and changes during a save; what
    // remains is typed by the user.
    if (!m_bDATTextReady || busy_)
        return;
    DAT_Node* node = SelectedNode();
    if (!node || node->Type == DAT_Folder)
        return;
    // Each change goes into the tree at once, so a save needs no step to collect the text.
    node->Value = DAT_TextToValue(txtText->Text());
    m_bDATChanged = true;
}

void DatEditorPage::txtText_KeyPress(int16_t& keyAscii)
{
    // Line breaks already in a value are kept; none is typed.
    if (keyAscii == 13)
        keyAscii = 0;
}

void DatEditorPage::chkDAT_ZL_Change() { m_DAT.Packed = chkDAT_ZL->Value() == 1; }

// --- Open, save, close ----------------------------------------------------------------------------------

std::string DatEditorPage::Filter() const
{
    return g_sLang_DATFiles + " (*.dat)|*.dat|" + g_sLang_AllFiles + " (*.*)|*.*";
}

void DatEditorPage::cmdDAT_Open_Click()
{
    if (busy_)
        return;
    // Closing asks about unsaved edits. If the file is still open afterwards, the user cancelled
    // or the save failed, and no dialog is shown.
    cmdDAT_Close_Click();
    if (m_bDATOpened)
        return;
    OpenDialog& dialog = *f.dlgOpen;
    dialog.SetFileName("");
    dialog.SetFilter(Filter());
    dialog.SetFilterIndex(1);
    dialog.SetInitDir(g_Options.OpenDir);
    if (!dialog.Show())
        return;
    const std::string file = dialog.FileName();
    // The folder is remembered even when the load below fails, unlike in SaveAs, which waits for
    // success.
    g_Options.OpenDir = GetPath(file);
    m_bDATOpened = DAT_Load(file);
    if (m_bDATOpened) {
        // Set before the view changes; DAT_Load itself does not record the name.
        m_sDATFile = file;
        f.SelectView(2);
    }
}

bool DatEditorPage::DAT_Load(const std::string& fileName)
{
    // Set before DAT_Open, which can let other events run; the handlers then leave the half-loaded
    // state alone.
    busy_ = true;
    ClearText();
    UpdateEnabling();
    int error = 0;
    DAT_Tree tree = DAT_Open(fileName, &error);
    // Cleared before DAT_ShowNode is called, which would otherwise return without listing
    // anything.
    busy_ = false;
    m_DAT = std::move(tree);
    m_bDATChanged = false;
    // A tree with a zero count or without nodes counts as a failed load.
    if (m_DAT.Count != 0 && !m_DAT.Nodes.empty()) {
        // Must be true before DAT_ShowNode, which leaves the list empty while no file is open.
        m_bDATOpened = true;
        chkDAT_ZL->SetValue(m_DAT.Packed ? 1 : 0);
        DAT_ShowNode(u"", 0);
        UpdateEnabling();
        return true;
    }
    m_DAT = {};
    m_bDATOpened = false;
    UpdateEnabling();
    // An empty text means the error was not about size, and the general message is shown.
    const std::string tooLarge = TooLargeText(error);
    MsgBox(tooLarge.empty() ? "Invalid or crypted file." : tooLarge, MsgIcon::Critical, MsgButtons::OK, "Error");
    return false;
}

bool DatEditorPage::SaveTo(const std::string& path)
{
    busy_ = true;
    UpdateEnabling();
    // DAT_Save replaces the file in one step: the old one stays whole until the new one is written.
    const bool saved = DAT_Save(path, m_DAT);
    // Copied at once, as the calls that follow may overwrite errno before Msg_WriteError gets it.
    const int err = errno;
    busy_ = false;
    // After a failed write the flag stays set, so closing still asks about the edits.
    if (saved)
        m_bDATChanged = false;
    UpdateEnabling();
    if (!saved)
        Msg_WriteError(err);
    return saved;
}

bool DatEditorPage::Save()
{
    if (busy_ || !m_bDATOpened)
        return false;
    // A tree without a file name has no place to be saved to, so the user is asked for one.
    if (m_sDATFile.empty())
        return SaveAs();
    return SaveTo(m_sDATFile);
}

bool DatEditorPage::SaveAs()
{
    if (busy_ || !m_bDATOpened)
        return false;
    SaveDialog& dialog = *f.dlgSave;
    dialog.SetFilter(Filter());
    dialog.SetFilterIndex(1);
    dialog.SetInitDir(g_Options.OpenDir);
    dialog.SetFileName(m_sDATFile.empty() ? std::string() : GetFileName(m_sDATFile));
    if (!dialog.Show())
        return false;
    const std::string file = dialog.FileName();
    // The new name is taken only once the tree is in it.
    if (!SaveTo(file))
        return false;
    m_sDATFile = file;
    g_Options.OpenDir = GetPath(file);
    return true;
}

void DatEditorPage::cmdDAT_Close_Click()
{
    // The question comes before any reset, because DAT_AskSave needs the flags, the file name and
    // the tree. With no file open it returns true and the rest just clears what is empty already.
    if (busy_ || !DAT_AskSave())
        return;
    m_bDATOpened = false;
    m_bDATChanged = false;
    m_sDATFile.clear();
    m_sDATPath.clear();
    m_lDATStack.assign(1, 0);
    m_lDATNodes.assign(1, 0);
    m_DATList = {};
    m_RowNodes.clear();
    // The tree goes too: the root button or ".." must not list the closed file.
    m_DAT = {};
    ClearText();
    chkDAT_ZL->SetValue(0);
    UpdateEnabling();
    // The path box and the count are shared with the other views, so they are cleared only while
    // the DAT view is shown.
    if (f.CurrentView() == 2) {
        f.viewer.Info_ShowFileCount(0);
        f.browser.SetPathText("");
    }
    lstDAT->Clear();
}

bool DatEditorPage::DAT_AskSave()
{
    if (!m_bDATChanged || !m_bDATOpened)
        return true;
    const std::string question =
        "Файл " + GetFileName(m_sDATFile) + " был изменен. Сохранить изменения?";
    switch (MsgBox(question, MsgIcon::Question, MsgButtons::YesNoCancel, "Вопрос")) {
    // A failed write or a cancelled Save As returns false here, and the caller keeps the file
    // open.
    case MsgResult::Yes: return Save();
    case MsgResult::No:
        // The edits are dropped: a close that comes back later asks only about new ones.
        m_bDATChanged = false;
        return true;
    // Cancel and any other answer keep the file and its edits.
    default: return false;
    }
}

bool DatEditorPage::QueryUnload()
{
    // While the file is written, whether the edits are safe is not known yet: the
    // program stays open (a load under way has no edits and lets it close).
    if (busy_)
        return !m_bDATChanged;
    return DAT_AskSave();
}
