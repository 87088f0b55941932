/*
 * Drives two picture boxes with simulated pointer calls, a clock advanced by hand and Qt events
 * sent directly, and compares a text log of the signals raised with the expected order. The held
 * buttons and the capture live outside the fixture, so each test has to leave them released. A
 * press holds the mouse for its widget until the last button is up, unless the capture is released
 * or the press is cancelled. The second fixture swaps one box for a probe that counts cancels, to
 * check what dialogs, blocked windows and lost releases do to a press in progress.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

#include "platform/ui/dialogs.h"
#include "platform/ui/message_box.h"

#include "platform/ui/input.h"
#include "platform/ui/surface_widget.h"
#include "platform/ui/timers.h"
#include "support/dialog_recorder.h"
#include "support/ui_test_env.h"

namespace {

// A window with two picture boxes side by side, recording their events.
class Input : public UiTest {
protected:
    void SetUp() override
    {
        window.setGeometry(100, 100, 200, 100);
        a = new PictureBox(&window);
        b = new PictureBox(&window);
        a->setGeometry(0, 0, 100, 100);
        b->setGeometry(100, 0, 100, 100);
        window.show();
        window.activateWindow();
        // Show and activation events are delivered before the handlers are attached, so that the
        // log starts without them.
        QCoreApplication::processEvents();
        Record(a, "a");
        Record(b, "b");
        Clock_Advance(1000); // no double click left over from another test
    }
    void TearDown() override
    {
        // `x & -x` keeps the lowest set bit, so the buttons go up one at a time: 3 releases 1,
        // then 2. A button left down would still be held in the next test.
        while (Pointer_Buttons() != 0)
            Pointer_Release(Pointer_Buttons() & -Pointer_Buttons());
    }

    void Record(SurfaceWidget* w, const std::string& name)
    {
        // Builds one handler per mouse signal. `name` is copied into it because the handler
        // outlives this call, while `what` can stay a pointer since it points to a string literal.
        // Coordinates are cut to whole numbers for the log.
        auto mouse = [this, name](const char* what) {
            return [this, name, what](int16_t& button, int16_t& shift, float& x, float& y) {
                events.push_back(name + "." + what + "(" + std::to_string(button) + "," + std::to_string(shift) +
                                 "," + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) +
                                 ")");
            };
        };
        QObject::connect(w, &SurfaceWidget::MouseDown, mouse("MouseDown"));
        QObject::connect(w, &SurfaceWidget::MouseMove, mouse("MouseMove"));
        QObject::connect(w, &SurfaceWidget::MouseUp, mouse("MouseUp"));
        QObject::connect(w, &SurfaceWidget::Click, [this, name] { events.push_back(name + ".Click"); });
        QObject::connect(w, &SurfaceWidget::DblClick, [this, name] { events.push_back(name + ".DblClick"); });
        QObject::connect(w, &SurfaceWidget::KeyDown, [this, name](int16_t& code, int16_t& shift) {
            events.push_back(name + ".KeyDown(" + std::to_string(code) + "," + std::to_string(shift) + ")");
        });
        QObject::connect(w, &SurfaceWidget::KeyPress, [this, name](int16_t& ascii) {
            events.push_back(name + ".KeyPress(" + std::to_string(ascii) + ")");
        });
        QObject::connect(w, &SurfaceWidget::KeyUp, [this, name](int16_t& code, int16_t& shift) {
            events.push_back(name + ".KeyUp(" + std::to_string(code) + "," + std::to_string(shift) + ")");
        });
        QObject::connect(w, &SurfaceWidget::GotFocus, [this, name] { events.push_back(name + ".GotFocus"); });
        QObject::connect(w, &SurfaceWidget::LostFocus, [this, name] { events.push_back(name + ".LostFocus"); });
    }
    // Box b starts at x = 100 in the window, so At(b, 10, 50) is the point (110, 50) in a's
    // coordinates.
    QPoint At(QWidget* w, int x, int y) { return w->mapToGlobal(QPoint(x, y)); }

    QWidget window;
    // Both boxes are children of `window`, which deletes them.
    PictureBox* a = nullptr;
    PictureBox* b = nullptr;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(Input, ClickAndDoubleClickComeInTheWindowsOrder)
{
    Pointer_Move(At(a, 10, 20));
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    Clock_Advance(100);
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    // The second press raises DblClick in place of MouseDown, and its release raises MouseUp
    // without another Click.
    EXPECT_EQ(events, (Events{"a.MouseMove(0,0,10,20)", "a.MouseDown(1,0,10,20)", "a.MouseUp(1,0,10,20)", "a.Click",
                              "a.DblClick", "a.MouseUp(1,0,10,20)"}));
    // A third press is an ordinary one again; a slow second press too.
    events.clear();
    Clock_Advance(100);
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    Clock_Advance(1000);
    // Still held when the test ends; TearDown lets it go.
    Pointer_Press(vbLeftButton, vbShiftMask);
    // The press 100 ms after the double click counts as a first one again, and 1000 ms is too long
    // for the next press to pair with it.
    EXPECT_EQ(events, (Events{"a.MouseDown(1,0,10,20)", "a.MouseUp(1,0,10,20)", "a.Click", "a.MouseDown(1,1,10,20)"}));
}

TEST_F(Input, APressHoldsTheMouseUntilTheLastRelease)
{
    Pointer_Move(At(a, 50, 50));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(GetCapture(), a);
    // Dragged over b: the moves and the release still go to a, in a's coordinates; no click.
    Pointer_Move(At(b, 10, 50));
    Pointer_Press(vbRightButton);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(GetCapture(), a);
    Pointer_Release(vbRightButton);
    EXPECT_EQ(GetCapture(), nullptr);
    // MouseMove carries the buttons held, MouseDown and MouseUp the one that changed. The first
    // release leaves the right button down, so the capture stays and the second MouseUp still goes
    // to a.
    EXPECT_EQ(events, (Events{"a.MouseMove(0,0,50,50)", "a.MouseDown(1,0,50,50)", "a.MouseMove(1,0,110,50)",
                              "a.MouseDown(2,0,110,50)", "a.MouseUp(1,0,110,50)", "a.MouseUp(2,0,110,50)"}));
    events.clear();
    Pointer_Move(At(b, 20, 50));
    EXPECT_EQ(events, (Events{"b.MouseMove(0,0,20,50)"}));
}

TEST_F(Input, ReleasedCaptureSendsTheMouseToTheWidgetUnderIt)
{
    // Connected after the recorder, so the MouseDown is logged before the capture is given up.
    QObject::connect(a, &SurfaceWidget::MouseDown, [](int16_t&, int16_t&, float&, float&) { ReleaseCapture(); });
    Pointer_Move(At(a, 50, 50));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(GetCapture(), nullptr);
    Pointer_Move(At(b, 10, 50));
    Pointer_Release(vbLeftButton);
    // The button is still down, so b's move reports 1. There is no Click, because the press began
    // on a and ended on b.
    EXPECT_EQ(events, (Events{"a.MouseMove(0,0,50,50)", "a.MouseDown(1,0,50,50)", "b.MouseMove(1,0,10,50)",
                              "b.MouseUp(1,0,10,50)"}));
}

TEST_F(Input, TheHoverPollerSeesThePointerLeave)
{
    // The hover tracking of a control: a move sets the flag, the poll that finds the
    // pointer elsewhere clears it and reports the leave once.
    bool hovered = false;
    int leaves = 0;
    HoverTimer poll([&] {
        // Testing the flag first makes the leave count once: later ticks find it already false.
        if (hovered && WindowFromPoint(GetCursorPos()) != a) {
            hovered = false;
            ++leaves;
        }
    });
    QObject::connect(a, &SurfaceWidget::MouseMove, [&](int16_t&, int16_t&, float&, float&) {
        hovered = true;
        poll.SetEnabled(true);
    });
    Pointer_Move(At(a, 50, 50));
    Clock_Advance(10 * kHoverPollMs);
    EXPECT_EQ(leaves, 0);
    // The move alone reports nothing; the leave shows at the next tick, one poll period later.
    Pointer_Move(At(b, 50, 50));
    EXPECT_EQ(leaves, 0);
    Clock_Advance(kHoverPollMs);
    EXPECT_EQ(leaves, 1);
    Clock_Advance(10 * kHoverPollMs);
    EXPECT_EQ(leaves, 1);
}

TEST_F(Input, HandlersMayChangeTheArgumentsTheRaiserReadsBack)
{
    int16_t seen = -1;
    QObject::connect(a, &SurfaceWidget::KeyDown, [](int16_t& code, int16_t&) { code = 0; });
    // Directly connected handlers run in the order of connection and share one argument, so this
    // one sees the 0 written by the first. A `seen` still at -1 would mean that it never ran.
    QObject::connect(a, &SurfaceWidget::KeyDown, [&seen](int16_t& code, int16_t&) { seen = code; });
    int16_t code = vbKeySpace, shift = 0;
    emit a->KeyDown(code, shift);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen, 0);
}

TEST_F(Input, KeysComeAsWindowsCodesAndAutoRepeatReleasesAreIgnored)
{
    a->setFocus();
    // Drops the focus change that setFocus may just have logged.
    events.clear();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::ShiftModifier);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::ControlModifier);
    // sendEvent delivers before it returns, so the events can live on the stack.
    for (QKeyEvent* e : {&down, &repeat, &repeatUp, &up, &pageUp, &enter, &back, &esc})
        QCoreApplication::sendEvent(a, e);
    // The auto-repeat press raises KeyDown and KeyPress again, while its release adds nothing.
    // Page Up has no character and so no KeyPress; Backspace and Escape get theirs, 8 and 27,
    // although their events carry no text. The second number of KeyDown is the shift state: 1 for
    // Shift, 2 for Ctrl.
    EXPECT_EQ(events, (Events{"a.KeyDown(32,0)", "a.KeyPress(32)", "a.KeyDown(32,0)", "a.KeyPress(32)", "a.KeyUp(32,0)",
                              "a.KeyDown(33,1)", "a.KeyDown(13,0)", "a.KeyPress(13)", "a.KeyDown(8,0)",
                              "a.KeyPress(8)", "a.KeyDown(27,2)", "a.KeyPress(27)"}));
    QKeyEvent down40(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent numPlus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
    EXPECT_EQ(Key_Code(down40), vbKeyDown);
    // The keypad plus has a key code of its own, 107, but its character is the ordinary '+', 43.
    EXPECT_EQ(Key_Code(numPlus), 107);
    EXPECT_EQ(Key_Ascii(numPlus), '+');
    // Ctrl with a letter is its control character, whatever text the event carries (X11 gives
    // the control character, a synthetic event the letter); with Alt as well it is the text.
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
    QKeyEvent ctrlShiftZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x1a"));
    QKeyEvent ctrlAltA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("a"));
    // Letters count from 1, so A gives 1 and Z gives 26; Shift makes no difference to the result
    // for Z.
    EXPECT_EQ(Key_Ascii(ctrlA), 1);
    EXPECT_EQ(Key_Ascii(ctrlShiftZ), 26);
    EXPECT_EQ(Key_Ascii(ctrlAltA), 'a');
}

TEST_F(Input, FocusMovesBetweenWidgets)
{
    // Either box may hold the focus here; taking it from both gives a known start, and the log is
    // cleared after that.
    a->clearFocus();
    b->clearFocus();
    events.clear();
    a->setFocus(Qt::MouseFocusReason);
    b->setFocus(Qt::TabFocusReason);
    // The old widget hears of its loss before the new one hears of its gain.
    EXPECT_EQ(events, (Events{"a.GotFocus", "a.LostFocus", "b.GotFocus"}));
}

TEST_F(Input, TheNulKeystrokeReachesTheFocusedWidgetLater)
{
    b->setFocus();
    events.clear();
    // The keystroke is queued, not delivered inside the call, so the log stays empty until the
    // event loop runs.
    SendNulKeystroke();
    EXPECT_TRUE(events.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(events, (Events{"b.KeyPress(0)"}));
}

TEST_F(Input, DisabledWidgetsGetNoMouseAndAreNotUnderThePointer)
{
    b->setEnabled(false);
    Pointer_Move(At(b, 10, 10));
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    EXPECT_TRUE(events.empty());
    // The lookup passes over the disabled box and finds the window behind it, although the pointer
    // itself did move there.
    EXPECT_EQ(WindowFromPoint(At(b, 10, 10)), &window);
    EXPECT_EQ(WindowFromPoint(At(a, 10, 10)), a);
    EXPECT_EQ(GetCursorPos(), At(b, 10, 10));
}

// Hands drops straight to the widget, as the drag-and-drop machinery would.
struct DropTarget : PictureBox {
    using PictureBox::dropEvent;
};

TEST_F(Input, DroppedFilesComeInDropOrder)
{
    DropTarget target;
    target.SetOLEDropMode(1);
    EXPECT_TRUE(target.acceptDrops());
    std::vector<std::string> files;
    bool hasFiles = false;
    QObject::connect(&target, &SurfaceWidget::OLEDragDrop,
                     [&](DataObject& data, int32_t&, int16_t&, int16_t&, float&, float&) {
                         hasFiles = data.GetFormat(DataObject::vbCFFiles);
                         files = data.files;
                     });
    QMimeData mime;
    // The web address is not a local file and is left out of the list. Having b before a shows
    // that the names are not sorted.
    mime.setUrls({QUrl::fromLocalFile("/tmp/b.png"), QUrl(QStringLiteral("https://x/y.png")),
                  QUrl::fromLocalFile("/tmp/a.gi")});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    target.dropEvent(&drop);
    EXPECT_TRUE(hasFiles);
    EXPECT_EQ(files, (std::vector<std::string>{"/tmp/b.png", "/tmp/a.gi"}));
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDropEvent dropText(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    target.dropEvent(&dropText);
    // The first drop left this true, so false also proves that a drop of plain text raises the
    // event.
    EXPECT_FALSE(hasFiles);
}

} // namespace

// A picture box that records its cancel notifications.
struct CancelProbe : PictureBox {
    using PictureBox::PictureBox;
    int cancels = 0;
    void OnCancelMode() override { ++cancels; }
};

// Puts a cancel-counting probe in the place of box a. The swap comes after the base SetUp, so the
// new box needs its own show(), as a child added to a visible window stays hidden, and its own
// Record(), as the old connections died with the old box. `a` and `probe` point to the same
// widget, owned by the window.
class InputCancel : public Input {
protected:
    void SetUp() override
    {
        Input::SetUp();
        delete a;
        a = probe = new CancelProbe(&window);
        a->setGeometry(0, 0, 100, 100);
        a->show();
        Record(a, "a");
    }
    CancelProbe* probe = nullptr;
};

TEST_F(InputCancel, AModalBoxFromMouseDownEndsThePressSoTheNextPressReachesItsControl)
{
    QtMessageSink sink;
    MessageSink* previous = SetMessageSink(&sink);
    // These start values differ from the expected 0 and nullptr, so the checks fail if the handler
    // never gets past the box.
    int16_t heldInBox = -1;
    QWidget* captureInBox = &window;
    QObject::connect(a, &SurfaceWidget::MouseDown, [&](int16_t&, int16_t&, float&, float&) {
        // The box closes itself as soon as it runs.
        QTimer::singleShot(0, [] {
            // Runs from the event loop of the box, as MsgBox does not return before the box is
            // closed; the timer therefore has to be set first.
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        MsgBox("Invalid or crypted file.", MsgIcon::Critical, MsgButtons::OK, "Error");
        // Read after the box has closed but still inside the MouseDown handler: the press is
        // already over at this point.
        heldInBox = Pointer_Buttons();
        captureInBox = GetCapture();
    });
    Pointer_Move(At(a, 10, 10));
    Pointer_Press(vbLeftButton);
    // The sink is a local object, so the previous one goes back before it is destroyed.
    SetMessageSink(previous);
    EXPECT_EQ(heldInBox, 0);
    EXPECT_EQ(captureInBox, nullptr);
    EXPECT_EQ(probe->cancels, 1);
    // The release went to the box; the next press goes where the pointer is.
    Pointer_Move(At(b, 10, 10));
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    // The cancelled press ends with a MouseUp but no Click. The move to b then reports no held
    // button, and b gets a full click of its own.
    EXPECT_EQ(events, (Events{"a.MouseMove(0,0,10,10)", "a.MouseDown(1,0,10,10)", "a.MouseUp(1,0,10,10)",
                              "b.MouseMove(0,0,10,10)", "b.MouseDown(1,0,10,10)", "b.MouseUp(1,0,10,10)", "b.Click"}));
}

TEST_F(InputCancel, ADialogEndsThePressOfEveryHeldButtonWithoutAClick)
{
    DialogRecorder dialogs;
    Pointer_Move(At(a, 10, 10));
    Pointer_Press(vbLeftButton);
    Pointer_Press(vbRightButton);
    // Leaves just what the dialog causes in the log.
    events.clear();
    Dialog_ChooseColor(0);
    // One MouseUp for each held button, left before right, but a single cancel for the whole
    // press.
    EXPECT_EQ(events, (Events{"a.MouseUp(1,0,10,10)", "a.MouseUp(2,0,10,10)"}));
    EXPECT_EQ(probe->cancels, 1);
    EXPECT_EQ(Pointer_Buttons(), 0);
    // Nothing held: a second dialog cancels nothing.
    Dialog_SaveFile({});
    EXPECT_EQ(probe->cancels, 1);
}

TEST_F(InputCancel, DisablingOrHidingTheHolderMidPressCancelsIt)
{
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        // The second round starts from the state the first one changed: the counter is reset, and
        // the box enabled and shown again.
        probe->cancels = 0;
        a->setEnabled(true);
        a->show();
        Pointer_Move(At(a, 10, 10));
        Pointer_Press(vbLeftButton);
        events.clear();
        if (hide)
            a->hide();
        else
            a->setEnabled(false);
        // The MouseUp still reaches the box that is being hidden or disabled, so its handlers can
        // finish the press.
        EXPECT_EQ(events, (Events{"a.MouseUp(1,0,10,10)"}));
        EXPECT_EQ(probe->cancels, 1);
        EXPECT_EQ(GetCapture(), nullptr);
    }
    a->setEnabled(true);
    a->show();
}

TEST_F(InputCancel, ABlockedWindowOrAnUnreportedReleaseCancelsThePress)
{
    Pointer_Move(At(a, 10, 10));
    Pointer_Press(vbLeftButton);
    // Qt sends this to a window that a modal dialog blocks. It goes to the window here, yet the
    // press to be cancelled belongs to its child.
    QEvent blocked(QEvent::WindowBlocked);
    QCoreApplication::sendEvent(&window, &blocked);
    EXPECT_EQ(probe->cancels, 1);
    // A second press of a held button: its release never came.
    Pointer_Press(vbLeftButton);
    events.clear();
    // The capture still holds, so this move over b goes to a, at 100 + 10 = 110.
    Pointer_Move(At(b, 10, 10));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(probe->cancels, 2);
    // The stale press is closed on a first; then the new press goes to b, the box under the
    // pointer.
    EXPECT_EQ(events, (Events{"a.MouseMove(1,0,110,10)", "a.MouseUp(1,0,110,10)", "b.MouseDown(1,0,10,10)"}));
    // Qt reports the buttons up: deactivation did the same.
    Pointer_Release(vbLeftButton);
    Pointer_Move(At(a, 10, 10));
    Pointer_Press(vbLeftButton);
    // Sent to the application object, not to a widget, and it still has to find the box that holds
    // the press.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_EQ(probe->cancels, 3);
    EXPECT_EQ(Pointer_Buttons(), 0);
    // A move from Qt without the button we hold.
    Pointer_Press(vbLeftButton);
    // The last argument but one is the set of buttons down, empty here although the left one was
    // pressed above. The mismatch shows that the release was missed.
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 10), QPointF(At(a, 12, 10)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(a, &move);
    EXPECT_EQ(probe->cancels, 4);
    EXPECT_EQ(GetCapture(), nullptr);
}
