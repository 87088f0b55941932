/*
 * Checks the main window as start-up leaves it, against expectations written out here by hand.
 * Each test calls the fixture's Start(), which builds a real window in a fresh temporary home, and
 * then reads controls back by name through f(). No test clicks or moves the clock, so the values
 * seen are those right after Form_Load. The first test covers presence and timers, the second
 * texts and enabled or visible states, and the third walks the window's own design table to check
 * geometry.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "controls/check_box.h"
#include "controls/file_list.h"
#include "controls/frame.h"
#include "controls/style_button.h"
#include "main_window_fixture.h"
#include "platform/ui/controls.h"

namespace {

using DesignTest = MainWindowTest;

// Tries the control classes one after another and returns the first match's caption. A null
// pointer fails each cast too, so it also gives "?", which then shows up in the failed comparison
// instead of a crash.
std::string CaptionOf(QWidget* w)
{
    if (auto* b = qobject_cast<StyleButton*>(w))
        return b->Caption();
    if (auto* l = qobject_cast<Label*>(w))
        return l->Caption();
    if (auto* c = qobject_cast<GlyphCaptionControl*>(w))
        return c->Caption();
    if (auto* f = qobject_cast<XP_Frame*>(w))
        return f->Caption();
    return "?";
}

TEST_F(DesignTest, EveryControlTheWindowNamesIsThere)
{
    Start();
    for (const char* name : {"chkAFT", "chkAltGAIMethod", "chkAutoPlayAnim", "chkAutoPlaySound", "chkDAT_ZL", "chkDrawStretch", "chkGAI", "chkGI", "chkHAI", "chkPKG", "chkPack_NotComperss", "chkViewDrawOnly", "chkViewOnTop", "cmdAbort", "cmdAlphaView", "cmdAnimCR_AddGAI", "cmdAnimCR_SavePNG", "cmdClose", "cmdCopyAnimCR", "cmdCopyAnimCRAll", "cmdCopyGAICR", "cmdCopyGAICRAll", "cmdCopyGICR", "cmdCopyHAICR", "cmdCopyHAICRAll", "cmdDAT_Close", "cmdDAT_Open", "cmdDAT_Save", "cmdDAT_SaveAs", "cmdExtract", "cmdGAICR_OpenGAI", "cmdGAICR_SaveGAI", "cmdGICR_Clean", "cmdGICR_CreateGI", "cmdGICR_OpenGI", "cmdGICR_OpenPNG", "cmdHAICR_OpenHAI", "cmdHAICR_SaveHAI", "cmdMin", "cmdMinT", "cmdPack", "cmdPack_OpenFolder", "cmdPack_Pause", "cmdPack_SaveFile", "cmdPacker", "cmdPlay", "cmdRoot", "cmdSaveAllPNG", "cmdSaveJPG", "cmdSavePNG", "cmdSub", "cmdUnPack", "cmdUnPack_OpenFile", "cmdUnPack_OpenFolder", "cmdUnPack_Pause", "cmdUnPacker", "cmdZoomIn", "cmdZoomOut", "lblAFTColor", "lblAnimCR_Info", "lblDAT_Work", "lblFiles", "lblFrames", "lblGAICR_Info", "lblHAICR_Info", "lblInfo", "lblJPEGQuality", "lblPack_FileName", "lblPack_Folder", "lblPack_Work", "lblSize", "lblSoundVolume", "lblUnPack_FileName", "lblUnPack_Folder", "lblUnPack_Work", "lblZoom", "lstDAT", "lstFiles", "lstPKG", "lstPack_Work", "lstUnPack_Work", "picAnimCR_Picture", "picAnimCR_PictureBorder", "picBackColor1", "picBackColor2", "picCaption", "picDAT_Info", "picDAT_ToolBar", "picGAICR_Picture", "picGAICR_PictureBorder", "picGICR_Picture", "picGICR_PictureBorder", "picHAICR_Picture", "picHAICR_Picture2", "picInfo", "picPackInfo", "picPicture", "picPictureBorder", "picToolBar", "picUnPack_Info", "prgMem", "shpAFTColor", "sldFrame", "sldJPEGQuality", "sldVolume", "tmrAnim", "tmrDraw", "tmrFocusChecker", "tmrMemory", "txtPack_FileName", "txtPack_Folder", "txtPath", "txtText", "txtUnPack_FileName", "txtUnPack_Folder", }) {
        // rfind with start position 0 can match only at the front, so this is a prefix test:
        // "tmrAnim" gives 0 and goes to FindTimer, while "txtText" gives npos and goes to Find.
        // Timers need their own lookup because Find returns widgets.
        if (std::string(name).rfind("tmr", 0) == 0)
            EXPECT_NE(f().FindTimer(name), nullptr) << name;
        else
            EXPECT_NE(f().Find(name), nullptr) << name;
    }
    // The pages share one name and are told apart by index, so they can't be in the list of plain
    // names above.
    for (int i = 0; i < kPageCount; ++i)
        EXPECT_NE(f().Find("picPage", i), nullptr);
    EXPECT_EQ(f().FindTimer("tmrMemory")->Interval(), 100);
    EXPECT_TRUE(f().FindTimer("tmrMemory")->Enabled());
    EXPECT_EQ(f().FindTimer("tmrFocusChecker")->Interval(), 10);
    EXPECT_EQ(f().FindTimer("tmrAnim")->Interval(), 50);
    // A stopped timer still keeps its interval, so the 50 ms and the stopped state are checked
    // separately.
    EXPECT_FALSE(f().FindTimer("tmrAnim")->Enabled());
    EXPECT_EQ(f().FindTimer("tmrDraw")->Interval(), 1);
}

TEST_F(DesignTest, TextsAndStartStates)
{
    // The temporary home holds no saved options, so the texts and states below are those of a
    // first start.
    Start();
    struct Text {
        const char* name;
        // -1 stands for a control that is not in an indexed group; cmdPage and cmdFileView entries
        // give their place in the group.
        int index;
        const char* caption;  // nullptr: not checked
        // nullptr means not checked here too. A row with both texts null, such as prgMem, checks
        // only that the control exists.
        const char* tooltip;
    };
    // Texts are compared exactly, byte for byte in UTF-8, so the space at the end of the
    // lblAFTColor caption counts.
    const Text kTexts[] = {
        {"cmdPage", 0, "Tarnscope", nullptr},
        {"cmdPage", 4, "Anim Creator", nullptr},
        {"cmdPage", 6, "PKG UnPacker", nullptr},
        {"cmdPage", 8, "Опции", nullptr},
        {"cmdFileView", 0, "Файлы", nullptr},
        {"cmdFileView", 2, "DAT", nullptr},
        {"cmdSub", -1, nullptr, "Вверх (BackSpace)"},
        {"cmdRoot", -1, nullptr, "Корень диска (\\)"},
        {"cmdAbort", -1, nullptr, "Прервать (Esc)"},
        {"cmdPlay", -1, nullptr, "Воспроизвести / Остановить (Space)"},
        {"cmdAlphaView", -1, nullptr, "Просмотр в плавающем окне"},
        {"cmdSaveAllPNG", -1, nullptr, "Сохранить все кадры в PNG (A)"},
        {"cmdCopyHAICRAll", -1, nullptr, "Копировать все кадры в HAI Editor (B)"},
        {"cmdZoomIn", -1, nullptr, "Увеличить (Num +)"},
        {"prgMem", -1, nullptr, nullptr},
        {"chkDrawStretch", -1, "Подгонять размер изображения под размер окна при открытии", nullptr},
        {"chkAltGAIMethod", -1, "Альтернативный метод чтения GAI с фоном", nullptr},
        {"lblAFTColor", -1, "Цвет шрифта AFT ", nullptr},
        {"lblSoundVolume", -1, "100", nullptr},
        // The design's "100" shows the slider's value once the first start has set it to 0.
        {"lblJPEGQuality", -1, "0", nullptr},
        {"fraGeneral", -1, "Общие", nullptr},
        {"fraAssoc", -1, "Ассоциации", nullptr},
        {"lblUnPack_Folder", -1, "Папка распаковки:", nullptr},
        {"cmdUnPack", -1, "Распаковать", nullptr},
        {"cmdUnPack_Pause", -1, "Пауза", nullptr},
        {"cmdUnPack_OpenFile", -1, "...", nullptr},
        {"lblPack_Folder", -1, "Папка запаковки:", nullptr},
        {"chkPack_NotComperss", -1, "Запаковывать без сжатия", nullptr},
        {"cmdPack", -1, "Запаковать", nullptr},
        {"chkDAT_ZL", -1, "Сжатый ZL", nullptr},
        {"cmdDAT_SaveAs", -1, nullptr, "Сохранить DAT как"},
        {"cmdDAT_Close", -1, nullptr, "Закрыть файл"},
        {"cmdAnimCR_AddGAI", -1, nullptr, "Добавить обработаные кадры в GAI Editor"},
    };
    for (const Text& t : kTexts) {
        QWidget* w = f().Find(t.name, t.index);
        // ASSERT leaves the test at once, which keeps the toolTip() call below from using a null
        // pointer.
        ASSERT_NE(w, nullptr) << t.name;
        if (t.caption) {
            EXPECT_EQ(CaptionOf(w), t.caption) << t.name;
        }
        if (t.tooltip) {
            EXPECT_EQ(w->toolTip().toStdString(), t.tooltip) << t.name;
        }
    }
    // Page 0 and view 0 are down; the other lists and pages are hidden.
    EXPECT_EQ(f().CurrentPage(), 0);
    EXPECT_EQ(f().CurrentView(), 0);
    // isVisible() is true only when the parents are shown as well, so this also proves that the
    // window and the list's containers are up.
    EXPECT_TRUE(f().lstFiles->isVisible());
    EXPECT_FALSE(f().lstPKG->isVisible());
    EXPECT_FALSE(f().lstDAT->isVisible());
    for (const char* off : {"cmdDAT_Save", "cmdDAT_SaveAs", "cmdDAT_Close", "chkDAT_ZL", "txtText", "cmdAbort"})
        EXPECT_FALSE(f().Find(off)->isEnabled()) << off;
    EXPECT_FALSE(f().Find("cmdExtract")->isVisible());
    // The lists are 16 px a row and the logs show 23 rows.
    EXPECT_EQ((f().lstFiles->height() - 2) % 16, 0);
}

TEST_F(DesignTest, NothingOverlapsItsNeighbours)
{
    Start();
    // Siblings of one container lie inside it and do not overlap (the stacked pages, the
    // three lists of one rectangle and the pack / unpack / extract place excepted).
    const std::set<std::string> sharedPlace = {"cmdPacker", "cmdUnPacker", "cmdExtract", "lstFiles", "lstPKG", "lstDAT"};
    // Grouped by parent because geometry() is in the parent's coordinates; rectangles from
    // different containers can't be compared.
    std::map<QWidget*, std::vector<QWidget*>> byParent;
    for (const DesignRow& row : f().Design()) {
        QWidget* w = f().Find(row.name, row.index);
        // Timers and dialogs take no room in the layout. Leaving out picPage skips only the pages
        // themselves: controls on a page are still grouped under it and checked.
        if (!w || row.kind == CtlKind::Timer || row.kind == CtlKind::OpenDialog || row.kind == CtlKind::SaveDialog ||
            row.kind == CtlKind::FolderDialog || row.kind == CtlKind::ColorDialog ||
            std::string(row.name) == "picPage" || sharedPlace.count(row.name))
            continue;
        byParent[w->parentWidget()].push_back(w);
    }
    for (auto& [parent, kids] : byParent)
        for (size_t i = 0; i < kids.size(); ++i) {
            // Touching the edge is allowed: in a parent 100 px wide, a child at x = 90 may be 10
            // px wide but not 11. Hidden controls are measured too, since geometry doesn't depend
            // on visibility.
            EXPECT_TRUE(parent->rect().contains(kids[i]->geometry()))
                << kids[i]->objectName().toStdString();
            // Starting at i + 1 takes each pair once and never compares a control with itself.
            // Neighbours may touch: one at x = 0 with width 10 covers pixels 0 to 9, so the next
            // may start at 10, but starting at 9 fails if their rows meet.
            for (size_t j = i + 1; j < kids.size(); ++j)
                EXPECT_FALSE(kids[i]->geometry().intersects(kids[j]->geometry()))
                    << kids[i]->objectName().toStdString() << " / " << kids[j]->objectName().toStdString();
        }
}

} // namespace
