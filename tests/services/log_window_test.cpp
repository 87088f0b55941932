/*
 * Checks the log window that frmLog_Get returns: how lines are joined, where the window stands,
 * and that closing merely hides it. Each test starts with an emptied log and unloads the window at
 * the end, so text does not carry over.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/controls.h"
#include "services/ui/log_window.h"
#include "support/ui_test_env.h"

namespace {

class LogWindow : public UiTest {
protected:
    void SetUp() override
    {
        frmLog_Get().Clean();
    }
    void TearDown() override { frmLog_Unload(); }
};

TEST_F(LogWindow, AddLinePutsALineEndBetweenLinesOnly)
{
    frmLog& log = frmLog_Get();
    log.AddLine("Кадр 1");
    EXPECT_EQ(log.Text(), "Кадр 1");
    log.AddLine(" - Ширина: GI-фрейм шире GAI файла");
    EXPECT_EQ(log.Text(), "Кадр 1\r\n - Ширина: GI-фрейм шире GAI файла");
    // An empty line still brings its separator, so the text now ends in a line end.
    log.AddLine("");
    EXPECT_EQ(log.Text(), "Кадр 1\r\n - Ширина: GI-фрейм шире GAI файла\r\n");
    log.Clean();
    EXPECT_EQ(log.Text(), "");
    log.AddLine("Количество ошибок: 0");
    EXPECT_EQ(log.Text(), "Количество ошибок: 0");
    // The caret stands at the end, so the last line is in view.
    auto* box = log.findChild<TextBox*>();
    // Text() is UTF-8, where a Cyrillic letter takes two bytes, so the length is counted on a
    // QString, in UTF-16 units.
    EXPECT_EQ(box->SelStart(), static_cast<int>(QString::fromStdString(log.Text()).size()));
}

TEST_F(LogWindow, IsAFixedToolWindowPlacedFromTheScreensBottomRight)
{
    frmLog& log = frmLog_Get();
    EXPECT_EQ(log.Caption(), "Отчет");
    EXPECT_EQ(log.size(), QSize(350, 200));
    EXPECT_EQ(log.minimumSize(), log.maximumSize());
    EXPECT_TRUE(log.windowFlags() & Qt::Tool);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a 1920 x 1080 screen this is (1560, 810).
    EXPECT_EQ(log.pos(), QPoint(screen.width() - 360, screen.height() - 270));
    EXPECT_EQ(log.findChild<TextBox*>()->geometry(), QRect(-2, -2, 354, 204));
}

TEST_F(LogWindow, ClosingHidesItAndLaterLinesStaySafe)
{
    frmLog& log = frmLog_Get();
    log.show();
    log.AddLine("a");
    log.close();
    EXPECT_FALSE(log.isVisible());
    EXPECT_EQ(&frmLog_Get(), &log);
    log.AddLine("b");
    EXPECT_EQ(log.Text(), "a\r\nb");
}

} // namespace
