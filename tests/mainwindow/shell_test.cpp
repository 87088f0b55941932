#include <gtest/gtest.h>

#include "controls/file_list.h"
#include "controls/flat_progress_bar.h"
#include "controls/style_button.h"
#include "main_window_fixture.h"
#include "platform/ui/picture.h"
#include "resources/frm_res.h"
#include "services/files.h"

namespace {

using ShellTest = MainWindowTest;

TEST_F(ShellTest, FirstStartWritesTheDefaultsAndListsTheVolumes)
{
    ASSERT_FALSE(FileExists(optionsPath()));
    Start();
    ASSERT_TRUE(FileExists(optionsPath()));
    OptionsData expected;
    expected.BackColor1 = 0xEDE9EB;
    expected.SoundVolume = 100;
    EXPECT_EQ(Options_Load(optionsPath()), expected);
    EXPECT_EQ(f().lstFiles->Path(), "");
    EXPECT_GT(f().lstFiles->ListCount(), 0);
    EXPECT_TRUE(f().isVisible());
    EXPECT_EQ(f().width(), kDesignWidth);
    EXPECT_EQ(f().height(), kDesignHeight);
}

TEST_F(ShellTest, EveryRowOfTheDesignIsFoundByItsName)
{
    Start();
    for (const DesignRow& row : f().Design()) {
        if (row.kind == CtlKind::Timer)
            EXPECT_NE(f().FindTimer(row.name), nullptr) << row.name;
        else
            EXPECT_NE(f().Find(row.name, row.index), nullptr) << Design_Key(row.name, row.index);
    }
    EXPECT_EQ(f().Find("noSuchControl"), nullptr);
    EXPECT_EQ(f().Find<StyleButton>("lstFiles"), nullptr);
}

TEST_F(ShellTest, CaptionButtonsArePlacedFromTheRightEnd)
{
    Start();
    for (int width : {1024, 1300}) {
        f().resize(width, 800);
        QApplication::processEvents();
        EXPECT_EQ(f().picCaption->width(), width);
        EXPECT_EQ(f().cmdClose->x(), width - 40);
        EXPECT_EQ(f().cmdMin->x(), f().cmdClose->x() - f().cmdMin->width());
        EXPECT_EQ(f().cmdMinT->x(), f().cmdMin->x() - f().cmdMinT->width());
        EXPECT_LT(f().prgMem->x() + f().prgMem->width(), f().cmdMinT->x());
    }
}

} // namespace
