// Every page of the main window as a PNG (into $TARNWICK_PNG_DIR, scripts/screenshots.sh),
// over a folder of game files; without the variable it only checks that each page shows.
#include <gtest/gtest.h>

#include "controls/file_list.h"
#include "controls/style_button.h"
#include "game_files.h"
#include "main_window_fixture.h"
#include "support/render_png.h"

namespace {

using Screenshots = MainWindowTest;

constexpr const char* kPageFiles[kPageCount] = {"0_viewer", "1_gi_creator", "2_gai_editor", "3_hai_editor",
                                                "4_anim_builder", "5_dat_editor", "6_unpacker", "7_packer",
                                                "8_settings"};

TEST_F(Screenshots, EveryPage)
{
    const std::string games = root / "games";
    ASSERT_TRUE(GameFiles_Make(games));
    Start(games);
    EXPECT_EQ(f().lstFiles->Path(), games);
    for (int page = 0; page < kPageCount; ++page) {
        f().SelectPage(page);
        QApplication::processEvents();
        for (int i = 0; i < kPageCount; ++i)
            EXPECT_EQ(f().picPage[static_cast<size_t>(i)]->isVisible(), i == page) << page << " " << i;
        Snapshot(f(), std::string("main_") + kPageFiles[page]);
    }
    f().SelectPage(0);
    f().SelectView(1);
    QApplication::processEvents();
    EXPECT_TRUE(f().lstPKG->isVisible());
    EXPECT_FALSE(f().lstFiles->isVisible());
    Snapshot(f(), "main_view_1_archive");
    // Every tool of the viewer shown at once (in use at most one of pack, unpack and
    // extract shows): nothing may overlap or be cut.
    f().SelectView(0);
    for (const char* name : {"cmdCopyGICR", "cmdCopyGAICR", "cmdCopyGAICRAll", "cmdCopyHAICR", "cmdCopyHAICRAll",
                             "cmdCopyAnimCR", "cmdCopyAnimCRAll", "cmdUnPacker"})
        C<StyleButton>(name).show();
    QApplication::processEvents();
    Snapshot(f(), "main_toolbar_all");
    f().resize(1400, 900);
    f().SelectView(0);
    QApplication::processEvents();
    Snapshot(f(), "main_large");
}

} // namespace

namespace {

TEST_F(Screenshots, ViewerWithAPictureAndAnAnimation)
{
    const std::string games = root / "games";
    ASSERT_TRUE(GameFiles_Make(games));
    Start(games + "/ship.gi");
    QApplication::processEvents();
    EXPECT_EQ(f().viewer.m_sCurFile, games + "/ship.gi");
    Snapshot(f(), "main_viewer_gi");
    ASSERT_TRUE(Close());
    Start(games + "/walk.gai");
    QApplication::processEvents();
    EXPECT_EQ(f().viewer.m_sCurFile, games + "/walk.gai");
    Snapshot(f(), "main_viewer_gai");
}

} // namespace
