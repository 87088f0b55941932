// Every page of the main window over a folder of game files, checked in the picture it
// makes; the pictures are the review shots of scripts/screenshots.sh ($TARNWICK_PNG_DIR).
#include <gtest/gtest.h>

#include "controls/file_list.h"
#include "controls/style_button.h"
#include "game_files.h"
#include "main_window_fixture.h"
#include "support/gi_precision.h"

namespace {

class Screenshots : public MainWindowTest {
protected:
    // The frame is drawn at its own size in the middle of the preview: its centre pixel there.
    void ExpectCentreShown(const QImage& shot, const ImageBuf& frame)
    {
        const QWidget& pic = *f().viewer.picPicture;
        const QPoint centre = At(pic, QPoint(pic.width() / 2, pic.height() / 2));
        const size_t row = static_cast<size_t>(frame.Height - 1 - frame.Height / 2), col = frame.Width / 2;
        const uint8_t* px = &frame.Buf[(row * static_cast<size_t>(frame.Width) + col) * 4];
        const uint32_t source = 0xFF000000u | px[2] << 16 | px[1] << 8 | px[0];
        EXPECT_TRUE(GI_PixelClose(0xFF000000u | shot.pixel(centre), source, 2, 2))
            << std::hex << shot.pixel(centre) << " " << source;
    }
};

constexpr const char* kPageFiles[kPageCount] = {"0_viewer", "1_gi_creator", "2_gai_editor", "3_hai_editor",
                                                "4_anim_builder", "5_dat_editor", "6_unpacker", "7_packer",
                                                "8_settings"};

TEST_F(Screenshots, EveryPage)
{
    const std::string games = root / "games";
    ASSERT_TRUE(GameFiles_Make(games));
    Start(games);
    EXPECT_EQ(f().lstFiles->Path(), games);
    std::vector<QImage> pages;
    for (int page = 0; page < kPageCount; ++page) {
        f().SelectPage(page);
        QApplication::processEvents();
        for (int i = 0; i < kPageCount; ++i)
            EXPECT_EQ(f().picPage[static_cast<size_t>(i)]->isVisible(), i == page) << page << " " << i;
        const QImage shot = Snapshot(f(), std::string("main_") + kPageFiles[page]);
        // The page shows whole, and each page draws a picture of its own.
        QWidget& shown = *f().picPage[static_cast<size_t>(page)];
        EXPECT_TRUE(ShowsWhole(shot, shown)) << page;
        pages.push_back(Area(shot, shown));
        EXPECT_TRUE(CurrentRowFramed(shot, *f().lstFiles)) << page;
    }
    for (size_t i = 0; i < pages.size(); ++i)
        for (size_t j = i + 1; j < pages.size(); ++j)
            EXPECT_NE(pages[i], pages[j]) << i << " " << j;
    f().SelectPage(0);
    f().SelectView(1);
    QApplication::processEvents();
    EXPECT_TRUE(f().lstPKG->isVisible());
    EXPECT_FALSE(f().lstFiles->isVisible());
    QImage shot = Snapshot(f(), "main_view_1_archive");
    // No archive is open: an empty list.
    EXPECT_TRUE(ShowsWhole(shot, *f().lstPKG));
    EXPECT_EQ(Ink(shot, *f().lstPKG, f().lstPKG->rect().adjusted(1, 1, -1, -1)), 0);
    // Every tool of the viewer shown at once (in use at most one of pack, unpack and
    // extract shows): nothing may overlap or be cut.
    f().SelectView(0);
    const char* const kTools[] = {"cmdCopyGICR",  "cmdCopyGAICR",     "cmdCopyGAICRAll", "cmdCopyHAICR",
                                  "cmdCopyHAICRAll", "cmdCopyAnimCR", "cmdCopyAnimCRAll", "cmdUnPacker"};
    for (const char* name : kTools)
        C<StyleButton>(name).show();
    QApplication::processEvents();
    shot = Snapshot(f(), "main_toolbar_all");
    for (const char* name : kTools)
        EXPECT_TRUE(ShowsWhole(shot, C<StyleButton>(name))) << name;
    // A larger window: the caption's buttons follow its right edge, the status strip its bottom.
    f().resize(1400, 900);
    f().SelectView(0);
    QApplication::processEvents();
    shot = Snapshot(f(), "main_large");
    ASSERT_EQ(shot.size(), QSize(1400, 900));
    EXPECT_TRUE(ShowsWhole(shot, *f().cmdClose));
    EXPECT_GT(At(*f().cmdClose).x(), 1400 - 60);
    EXPECT_TRUE(ShowsWhole(shot, *f().picPage[0]));
    EXPECT_GT(At(*f().picPage[0]).x() + f().picPage[0]->width(), 1400 - 20);
    EXPECT_TRUE(ShowsWhole(shot, C<QWidget>("picInfo")));
    EXPECT_GT(At(C<QWidget>("picInfo")).y(), 900 - 40);
}

TEST_F(Screenshots, ViewerWithAPictureAndAnAnimation)
{
    const std::string games = root / "games";
    ASSERT_TRUE(GameFiles_Make(games));
    Start(games + "/ship.gi");
    QApplication::processEvents();
    EXPECT_EQ(f().viewer.m_sCurFile, games + "/ship.gi");
    ExpectCentreShown(Snapshot(f(), "main_viewer_gi"), GameFiles_Picture(160, 120));
    ASSERT_TRUE(Close());
    Start(games + "/walk.gai");
    QApplication::processEvents();
    EXPECT_EQ(f().viewer.m_sCurFile, games + "/walk.gai");
    ExpectCentreShown(Snapshot(f(), "main_viewer_gai"), GameFiles_Picture(96, 72));
}

} // namespace
