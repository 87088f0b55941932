// The main window on a real desktop: the window manager's states, the notification
// area, caption drags and taps, the floating preview's clear pixels, repaints, focus and
// the Tab walk, and boxes answered while the window is hidden.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "controls/check_box.h"
#include "controls/file_list.h"
#include "controls/option_button.h"
#include "controls/style_button.h"
#include "controls/xp_list_box.h"
#include "controls/xp_slider.h"
#include "desktop.h"
#include "formats/dat.h"
#include "mainwindow/game_files.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/message_box.h"
#include "services/files.h"
#include "services/messages.h"
#include "services/ui/view_window.h"

namespace {

std::string N(int v) { return std::to_string(v); }

std::vector<std::string> PointerTo(QPoint p) { return {"mousemove", N(p.x()), N(p.y())}; }

QPoint Centre(QWidget& control) { return control.mapToGlobal(QPoint(control.width() / 2, control.height() / 2)); }

// A press and release without a move in between, as a touchpad tap.
void Tap(QPoint p, int button = 1)
{
    std::vector<std::string> args = PointerTo(p);
    args.insert(args.end(), {"click", N(button)});
    Xdo(args);
}

// The window manager starts a move past its drag threshold (openbox: 8 pixels).
bool MovedBy(QPoint moved, QPoint drag)
{
    return std::abs(moved.x() - drag.x()) <= 8 && std::abs(moved.y() - drag.y()) <= 8;
}

// A drag with the left button held, in two steps; ours when the press reaches the
// program (which then hands the move to the window manager).
void Drag(QPoint from, QPoint by, bool ours)
{
    Xdo(PointerTo(from));
    Xdo({"mousedown", "1"});
    if (ours) {
        EXPECT_TRUE(WaitUntil([] { return (Pointer_Buttons() & vbLeftButton) != 0; })) << "the press is taken";
    }
    Pump(200);
    Xdo(PointerTo(from + by / 2));
    Pump(200);
    Xdo(PointerTo(from + by));
    Pump(200);
    Xdo({"mouseup", "1"});
    Pump(300);
}

class Desktop : public DesktopTest {
protected:
    std::string Games()
    {
        const std::string games = root / "games";
        EXPECT_TRUE(GameFiles_Make(games));
        return games;
    }
    // The floating preview shown (the alpha view on) for the picture previewed.
    frmView& AlphaView()
    {
        auto& button = C<StyleButton>("cmdAlphaView");
        button.SetValue(true);
        f().viewer.cmdAlphaView_Click();
        frmView& view = frmView_Get();
        EXPECT_TRUE(WaitUntil([&] { return X_State(&view).viewable; })) << "the floating preview is shown";
        return view;
    }
    QPoint Pos(QWidget* window) { return X_State(window).geometry.topLeft(); }
};

// With a DAT file open in the DAT Editor and a value typed into.
class DesktopDat : public Desktop {
protected:
    void OpenAndEdit()
    {
        // One value, "name" = "hi" (id 5): a block of one ided node, texts in UTF-16.
        ByteBuf b;
        int32_t p = 0;
        Buf_AddByte(b, p, DAT_Ided);
        Buf_AddLong(b, p, 1);
        Buf_AddLong(b, p, 5);
        Buf_AddLong(b, p, 0);
        Buf_AddByte(b, p, DAT_Value);
        for (const char* text : {"name", "hi"}) {
            for (const char* c = text; *c; ++c) {
                Buf_AddByte(b, p, static_cast<uint8_t>(*c));
                Buf_AddByte(b, p, 0);
            }
            for (int end = 0; end < 2; ++end)
                Buf_AddByte(b, p, 0);
        }
        const std::string path = root / "test.dat";
        ASSERT_TRUE(File_SaveBuf(path, b));
        dialogs.openAnswer = {path};
        f().dat.cmdDAT_Open_Click();
        ASSERT_TRUE(f().dat.m_bDATOpened);
        f().lstDAT->SetListIndex(1);
        C<TextBox>("txtText").SetText("hi!");
        ASSERT_TRUE(f().dat.m_bDATChanged);
    }
};

TEST_F(Desktop, TheBrowserListHasTheKeysWhenTheWindowFirstAppears)
{
    StartShown(Games());
    EXPECT_EQ(QApplication::focusWidget(), f().lstFiles);
    const int32_t row = f().lstFiles->ListIndex();
    Xdo({"key", "Down"});
    EXPECT_TRUE(WaitUntil([&] { return f().lstFiles->ListIndex() == row + 1; }));
}

// What the screen shows of a control against the control drawn on its own.
bool PaintedOnTheScreen(QWidget& control)
{
    const QRect at(control.mapToGlobal(QPoint(0, 0)), control.size());
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, at.x(), at.y(), at.width(), at.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    return shown == control.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(Desktop, ControlsMovedByTheirAnchorsArePaintedWiderAndMaximised)
{
    StartShown(Games() + "/ship.gi");
    for (int step = 0; step < 2; ++step) {
        if (step == 0)
            f().resize(1200, f().height());
        else
            f().showMaximized();
        Pump(300);
        for (const char* name : {"cmdCopyAnimCRAll", "cmdCopyAnimCR", "cmdCopyHAICRAll"}) {
            auto& button = C<StyleButton>(name);
            EXPECT_TRUE(WaitUntil([&] { return PaintedOnTheScreen(button); }, 2000))
                << name << (step == 0 ? " at 1200 pixels" : " maximised");
        }
    }
}

TEST_F(Desktop, TheTrayIconRestoresANormalActiveWindowOnEitherButton)
{
    SetTrayBackend(nullptr); // the desktop's notification area
    StartShown(Games() + "/ship.gi");
    frmView& view = AlphaView();
    const std::string id = N(static_cast<int>(f().winId()));
    for (const char* button : {"3", "1"}) {
        SCOPED_TRACE(std::string("button ") + button);
        // Minimised and brought back by the window manager first, each step seen by the
        // program before the next (the focus gone too), as a user's hand is slower.
        Tap(Centre(*f().cmdMin));
        ASSERT_TRUE(WaitUntil([&] { return X_State(&f()).wmState == 3 && f().isMinimized() && !QGuiApplication::focusWindow(); }));
        Xdo({"windowactivate", id});
        ASSERT_TRUE(WaitUntil([&] { return ShownActive(&f()); }));
        Tap(Centre(*f().cmdMinT));
        ASSERT_TRUE(WaitUntil([&] { return !X_TrayIconGeometry().isEmpty(); })) << "the icon is shown";
        EXPECT_FALSE(X_State(&f()).viewable);
        EXPECT_FALSE(X_State(&view).viewable);
        Tap(X_TrayIconGeometry().center(), 2);
        EXPECT_FALSE(WaitUntil([&] { return X_State(&f()).viewable; }, 300)) << "the middle button restores nothing";
        EXPECT_FALSE(X_TrayIconGeometry().isEmpty());
        Tap(X_TrayIconGeometry().center(), std::stoi(button));
        EXPECT_TRUE(WaitUntil([&] { return ShownActive(&f()); })) << "normal, visible and active";
        EXPECT_TRUE(WaitUntil([&] { return X_State(&view).viewable; })) << "the floating preview is back";
        EXPECT_TRUE(WaitUntil([&] { return X_TrayIconGeometry().isEmpty(); })) << "the icon is gone";
    }
}

TEST_F(Desktop, TheWindowComesBackFromTheTrayWhereItWasAndAsLargeAsItWas)
{
    SetTrayBackend(nullptr);
    StartShown();
    const std::string id = N(static_cast<int>(f().winId()));
    // Moved by the window manager (its own place for the window is elsewhere), then by a drag.
    Xdo({"windowmove", id, "230", "70"});
    Xdo({"windowsize", id, "1100", "790"});
    ASSERT_TRUE(WaitUntil([&] {
        return X_State(&f()).geometry == QRect(230, 70, 1100, 790) && f().geometry() == QRect(230, 70, 1100, 790);
    }));
    for (const char* how : {"moved by the window manager", "dragged by its caption"}) {
        SCOPED_TRACE(how);
        if (std::string(how) == "dragged by its caption")
            Drag(f().picCaption->mapToGlobal(QPoint(300, 10)), QPoint(-120, 60), true);
        const QRect before = X_State(&f()).geometry;
        ASSERT_TRUE(WaitUntil([&] { return f().geometry() == before; }));
        Tap(Centre(*f().cmdMinT));
        ASSERT_TRUE(WaitUntil([&] { return !X_TrayIconGeometry().isEmpty() && !X_State(&f()).viewable; }));
        Tap(X_TrayIconGeometry().center());
        ASSERT_TRUE(WaitUntil([&] { return ShownActive(&f()); }));
        Pump(300);
        EXPECT_EQ(X_State(&f()).geometry, before);
        EXPECT_EQ(f().geometry(), before);
    }
}

TEST_F(Desktop, ATapOnTheCaptionMovesNothingADragMovesTheWindow)
{
    StartShown();
    const QPoint start = Pos(&f());
    const QPoint caption = f().picCaption->mapToGlobal(QPoint(300, 10));
    Tap(caption);
    Pump(300);
    Xdo(PointerTo(caption + QPoint(150, 100)));
    Pump(500);
    EXPECT_EQ(Pos(&f()), start) << "the window does not follow the pointer after a tap";
    Drag(caption, QPoint(120, 60), true);
    EXPECT_TRUE(WaitUntil([&] { return MovedBy(Pos(&f()) - start, QPoint(120, 60)); })) << "a drag moves it";
    const QPoint dropped = Pos(&f());
    Xdo(PointerTo(caption + QPoint(300, 200)));
    Pump(500);
    EXPECT_EQ(Pos(&f()), dropped) << "and ends with the release";
}

TEST_F(Desktop, AReleaseBeforeTheWindowManagerTakesTheMoveCancelsIt)
{
    StartShown();
    const QPoint start = Pos(&f());
    const QPoint caption = f().picCaption->mapToGlobal(QPoint(300, 10));
    // The press is handled while the button is down, but the window manager takes the
    // move only after the release: held once it has passed the press on to the window.
    Xdo(PointerTo(caption));
    Pump(200);
    Xdo({"mousedown", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Desktop_HoldWindowManager(true);
    Pump(300);
    Xdo({"mouseup", "1"});
    Pump(300);
    Desktop_HoldWindowManager(false);
    Pump(300);
    Xdo(PointerTo(caption + QPoint(150, 100)));
    Pump(500);
    EXPECT_EQ(Pos(&f()), start) << "the window does not follow the pointer";
}

TEST_F(Desktop, TheFloatingPreviewIsGrabbedOnlyWhereItIsSeen)
{
    // ship.gi: a round picture on clear corners.
    StartShown(Games() + "/ship.gi");
    frmView& view = AlphaView();
    const QPoint start = Pos(&view);
    const QPoint centre = start + QPoint(view.width() / 2, view.height() / 2);
    Tap(centre);
    Pump(300);
    Xdo(PointerTo(centre + QPoint(-100, -80)));
    Pump(500);
    EXPECT_EQ(Pos(&view), start) << "a tap moves nothing";
    Drag(start + QPoint(2, 2), QPoint(-60, -40), false);
    EXPECT_EQ(Pos(&view), start) << "a clear corner takes no drag";
    Drag(centre, QPoint(-60, -40), true);
    EXPECT_TRUE(WaitUntil([&] { return MovedBy(Pos(&view) - start, QPoint(-60, -40)); })) << "the picture does";

    // Over the browser list, a click on a clear corner reaches the row beneath.
    FileListBox& list = *f().lstFiles;
    ASSERT_GT(list.ListCount(), 2);
    const int32_t row = list.ListIndex() == 1 ? 2 : 1;
    const QPoint target = list.mapToGlobal(QPoint(60, row * kFileListRowHeight + kFileListRowHeight / 2));
    view.move(target - QPoint(3, 3));
    ASSERT_TRUE(WaitUntil([&] { return Pos(&view) == target - QPoint(3, 3); }));
    Tap(target);
    EXPECT_TRUE(WaitUntil([&] { return list.ListIndex() == row; })) << "the list got the click";
}

TEST_F(Desktop, ARightOrMiddleClickOnTheCaptionOrThePreviewMovesNothing)
{
    StartShown(Games() + "/ship.gi");
    frmView& view = AlphaView();
    for (QWidget* window : {static_cast<QWidget*>(&f()), static_cast<QWidget*>(&view)}) {
        const QPoint grab = window == &f() ? f().picCaption->mapToGlobal(QPoint(300, 10))
                                           : Pos(&view) + QPoint(view.width() / 2, view.height() / 2);
        for (const char* button : {"3", "2"}) {
            SCOPED_TRACE(std::string(window == &f() ? "caption" : "preview") + ", button " + button);
            const QPoint start = Pos(window);
            Xdo(PointerTo(grab));
            Xdo({"mousedown", button});
            Pump(100);
            Xdo({"mouseup", button});
            Pump(300);
            Xdo(PointerTo(grab + QPoint(-120, -90)));
            Pump(500);
            EXPECT_EQ(Pos(window), start) << "the window does not follow the pointer";
        }
    }
}

TEST_F(Desktop, TheBackColourShowsAfterAMinimiseOnAnotherPage)
{
    std::ofstream(optionsPath()) << "BackColor1=#336699\n";
    StartShown();
    auto& border = C<PictureBox>("picPictureBorder");
    auto shown = [&] {
        const QPoint c = Centre(border);
        return QGuiApplication::primaryScreen()->grabWindow(0, c.x(), c.y(), 1, 1).toImage().pixel(0, 0) & 0xFFFFFF;
    };
    ASSERT_TRUE(WaitUntil([&] { return shown() == 0x336699u; }));
    Tap(Centre(*f().cmdPage[kPageGAIEditor]));
    ASSERT_TRUE(WaitUntil([&] { return f().CurrentPage() == kPageGAIEditor; }));
    Tap(Centre(*f().cmdMin));
    ASSERT_TRUE(WaitUntil(
        [&] { return X_State(&f()).wmState == 3 && f().isMinimized() && !QGuiApplication::focusWindow(); }));
    Xdo({"windowactivate", N(static_cast<int>(f().winId()))});
    ASSERT_TRUE(WaitUntil([&] { return ShownActive(&f()); }));
    Tap(Centre(*f().cmdPage[kPageViewer]));
    ASSERT_TRUE(WaitUntil([&] { return f().CurrentPage() == kPageViewer; }));
    Pump(300);
    EXPECT_EQ(shown(), 0x336699u) << "not the border's grey over the picture box";
    // A repaint of the border alone leaves the picture box over it.
    border.update();
    Pump(300);
    EXPECT_EQ(shown(), 0x336699u);
}

// The control of the design a focused widget stands for (a slider's thumb, a text box's editor).
int DesignPlace(frmMain& window, QWidget* focused)
{
    const DesignTable& table = window.Design();
    for (QWidget* w = focused; w && w != &window; w = w->parentWidget())
        for (size_t i = 0; i < table.size(); ++i)
            if (window.Find(table[i].name, table[i].index) == w)
                return static_cast<int>(i);
    return -1;
}

bool TakesKeys(QWidget* w)
{
    return qobject_cast<FileListBox*>(w) || qobject_cast<XP_ListBox*>(w) || qobject_cast<StyleButton*>(w) ||
           qobject_cast<XP_CheckBox*>(w) || qobject_cast<XP_OptionButton*>(w) || qobject_cast<SliderThumb*>(w) ||
           (w && qobject_cast<TextBox*>(w->parentWidget()));
}

// The focus after each press of the key until it is back on the list, at most 80.
std::vector<QWidget*> Walk(FileListBox& list, const char* key)
{
    std::vector<QWidget*> stops;
    for (int i = 0; i < 80; ++i) {
        QWidget* before = QApplication::focusWidget();
        Xdo({"key", key});
        if (!WaitUntil([&] { return QApplication::focusWidget() != before; }, 2000))
            break;
        stops.push_back(QApplication::focusWidget());
        if (stops.back() == &list)
            break;
    }
    return stops;
}

TEST_F(Desktop, TabWalksTheVisibleControlsThatTakeKeysInTheDesignsOrder)
{
    StartShown(Games());
    FileListBox& list = *f().lstFiles;
    ASSERT_EQ(QApplication::focusWidget(), &list);
    const std::vector<QWidget*> forth = Walk(list, "Tab");
    ASSERT_FALSE(forth.empty());
    ASSERT_EQ(forth.back(), &list) << "round to the list again";
    EXPECT_GE(forth.size(), 5u);
    int last = DesignPlace(f(), &list);
    bool wrapped = false;
    for (QWidget* w : forth) {
        const std::string name = w->objectName().toStdString() + " (" + w->metaObject()->className() + ")";
        EXPECT_TRUE(w->isVisible() && w->window() == &f()) << name;
        EXPECT_TRUE(TakesKeys(w)) << name;
        const int place = DesignPlace(f(), w);
        // In the design's order, once round from its end to its start.
        if (place < last) {
            EXPECT_FALSE(wrapped) << name;
            wrapped = true;
        }
        last = place;
    }
    std::vector<QWidget*> back = Walk(list, "shift+Tab");
    std::reverse(back.begin(), back.end());
    back.erase(back.begin());
    back.push_back(&list);
    EXPECT_EQ(back, forth) << "Shift+Tab walks the same way back";
    // From the list, one Tab and back: the list has the keys again.
    const int32_t row = list.ListIndex();
    Xdo({"key", "Tab"});
    Xdo({"key", "shift+Tab"});
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == &list; }));
    Xdo({"key", "Down"});
    EXPECT_TRUE(WaitUntil([&] { return list.ListIndex() == row + 1; }));
}

// Counts the requests to end the event loop, and keeps them from ending it.
class QuitCounter : public QObject {
public:
    QuitCounter() { qApp->installEventFilter(this); }
    ~QuitCounter() override { qApp->removeEventFilter(this); }
    int quits = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit) {
            ++quits;
            return true;
        }
        return false;
    }
};

// Runs the program's event loop while start() shows a real box, which the user answers
// with Escape; ends once the box is answered and its effects are handled.
void AnswerInTheLoop(const std::function<void()>& start)
{
    QTimer::singleShot(0, start);
    bool answered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!answered && box && box->isActiveWindow()) {
            answered = true;
            Xdo({"key", "Escape"});
        } else if (answered && !box) {
            poll.stop();
            QTimer::singleShot(300, [] { QCoreApplication::exit(0); });
        }
    });
    poll.start(50);
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0) << "the box was answered";
    QCoreApplication::sendPostedEvents();
}

TEST_F(DesktopDat, ABoxAnsweredWhileTheWindowIsHiddenLeavesTheProgramRunning)
{
    SetTrayBackend(nullptr);
    // A run in the background may have had it ignored.
    ::signal(SIGTERM, SIG_DFL);
    StartShown(Games());
    OpenAndEdit();
    Tap(Centre(*f().cmdMinT));
    ASSERT_TRUE(WaitUntil([&] { return !X_TrayIconGeometry().isEmpty() && !X_State(&f()).viewable; }));
    QtMessageSink boxes;
    MessageSink* recorder = SetMessageSink(&boxes);
    QuitCounter counter;
    // A failed save's box, then a signal's question about the DAT edit (Escape: Отмена).
    AnswerInTheLoop([] { Msg_Error("File access denied."); });
    AnswerInTheLoop([] { ::kill(::getpid(), SIGTERM); });
    SetMessageSink(recorder);
    EXPECT_EQ(counter.quits, 0) << "nothing ends the program";
    EXPECT_FALSE(f().Unloaded());
    EXPECT_TRUE(f().dat.m_bDATChanged) << "the edit is kept";
    EXPECT_FALSE(X_State(&f()).viewable) << "still hidden";
    messages.answer = MsgResult::No;
}

} // namespace
