// The DAT editor page: one DAT tree file open at a time, walked in the browser's
// DAT view (lstDAT), the selected value shown and edited in txtText, and saved
// back plain or packed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/dat.h"
#include "mainwindow/page.h"

class FileListBox;
class StyleButton;
class TextBox;
class XP_CheckBox;

// A value as the text box holds it (UTF-8), and back. Lone surrogates have no UTF-8
// form: they come back as U+FFFD.
std::string DAT_ValueToText(std::u16string_view value);
std::u16string DAT_TextToValue(const std::string& text);
// The parent of a node path ("" at the root level).
std::u16string DAT_ParentPath(const std::u16string& path);
// A node path as the path box shows it: "\" as "/".
std::string DAT_DisplayPath(const std::u16string& path);

class DatEditorPage : public Page {
public:
    explicit DatEditorPage(frmMain& form) : Page(form, 5) {}

    void Design(DesignTable& table) override;
    void Bind() override;
    void UpdateEnabling() override;
    bool Busy() const override { return busy_; }
    // Unsaved edits ask the save question; Cancel (or a failed save) keeps the program open.
    bool QueryUnload() override;

    // --- Operations -----------------------------------------------------------------------
    // Reads the file into m_DAT and shows its root; false after the error message.
    bool DAT_Load(const std::string& fileName);
    // Lists the children of the node with that path and id in lstDAT (nothing while no
    // file is open or the page is busy), the first such node from tree position at: a twin
    // folder of the same path and id lists its own. The browser's root button asks for "" and 0.
    void DAT_ShowNode(const std::u16string& path, int32_t id, int32_t at = 0);
    void DAT_ShowNode(const std::string& path, int32_t id) { DAT_ShowNode(DAT_TextToValue(path), id); }
    void DAT_EnableButtons(bool enable);
    // Asks to save a changed file; false when the user cancelled or the save failed.
    bool DAT_AskSave();

    // --- Event handlers ----------------------------------------------------------------------
    void lstDAT_Click();
    void lstDAT_DblClick();
    void lstDAT_KeyPress(int16_t& keyAscii);
    void txtText_Change();
    void txtText_KeyPress(int16_t& keyAscii);
    void chkDAT_ZL_Change();
    void cmdDAT_Open_Click();
    void cmdDAT_Save_Click() { Save(); }
    void cmdDAT_SaveAs_Click() { SaveAs(); }
    void cmdDAT_Close_Click();

    // --- State --------------------------------------------------------------------------------
    // The open file; empty (Count 0) when none.
    DAT_Tree m_DAT;
    // The children of the node shown, each with its position in m_DAT.
    DAT_Tree m_DATList;
    std::string m_sDATFile;
    std::u16string m_sDATPath;
    bool m_bDATOpened = false;
    bool m_bDATChanged = false;
    // txtText holds the selected value, so a change of it is an edit.
    bool m_bDATTextReady = false;
    // The id of the folder entered at each depth; entry 0 stands for the root. Its size
    // less one is the depth shown.
    std::vector<int32_t> m_lDATStack{0};
    // Beside it, the tree position of each folder entered (0 the root): what tells twins apart.
    std::vector<int32_t> m_lDATNodes{0};
    int32_t Depth() const { return static_cast<int32_t>(m_lDATStack.size()) - 1; }
    // Row r (from 1) of lstDAT lists m_DATList.Nodes[m_RowNodes[r - 1]]: children of
    // other types get no row.
    std::vector<int32_t> m_RowNodes;

private:
    // The m_DAT node of the selected row, nullptr for ".." or none.
    DAT_Node* SelectedNode();
    const DAT_Node* RowEntry(int32_t row) const;
    bool Save();
    bool SaveAs();
    // Writes m_DAT to the path, busy meanwhile; false after the error message.
    bool SaveTo(const std::string& path);
    std::string Filter() const;
    void ClearText();
    void ShowLocked(bool locked);

    StyleButton* cmdDAT_Open = nullptr;
    StyleButton* cmdDAT_Save = nullptr;
    StyleButton* cmdDAT_SaveAs = nullptr;
    StyleButton* cmdDAT_Close = nullptr;
    XP_CheckBox* chkDAT_ZL = nullptr;
    TextBox* txtText = nullptr;
    FileListBox* lstDAT = nullptr;
    // DAT_Open or DAT_Save is yielding.
    bool busy_ = false;
    // A value row is shown in txtText (perhaps read-only).
    bool textShown_ = false;
};
