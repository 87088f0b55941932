/*
 * Turns Qt's key events into key codes and characters, and pointer moves, presses and releases
 * into the mouse calls of a SurfaceWidget. The pointer functions share one PointerState: a move or
 * InputRouter::FromQt sets the position, and a press or release then acts at that position. A
 * press captures its widget, which gets the later events until the last button is up.
 * Pointer_Cancel ends a press early, called from here or by the application-wide event filter when
 * a window is blocked, the program loses activation or the holder goes away.
 */
#include "platform/ui/input.h"

#include <cstdlib>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>

#include "platform/ui/input_route.h"
#include "platform/ui/surface_widget.h"
#include "platform/ui/timers.h"

namespace {

// The widgets are held by QPointer, so one destroyed in the middle of a press reads as null
// instead of dangling. The buttons are a mask of those held, and manual makes GetCursorPos answer
// with pos instead of the real pointer.
struct PointerState {
    bool manual = false;
    QPoint pos;
    int16_t buttons = 0;
    QPointer<QWidget> capture;
    // The left press that a release over the same widget makes a click.
    QPointer<SurfaceWidget> leftPress;
    // Set when the press went out as DblClick, so that its release raises no click.
    bool leftPressWasDouble = false;
    // The last left press, for double-click detection.
    QPointer<SurfaceWidget> lastTarget;
    uint32_t lastTime = 0;
    QPoint lastPos;
    // True while Pointer_Cancel calls the holder, whose handlers may hide or disable it and so ask
    // for another cancel.
    bool cancelling = false;
};

PointerState& State()
{
    static PointerState s;
    return s;
}

// The widget of ours that a mouse event at the pointer goes to: the capture holder, else the one under it.
SurfaceWidget* Target()
{
    PointerState& s = State();
    QWidget* w = s.capture ? s.capture.data() : WindowFromPoint(s.pos);
    auto* target = qobject_cast<SurfaceWidget*>(w);
    // WindowFromPoint has already passed over disabled widgets, so this test matters for a capture
    // holder disabled since its press. A widget that is no SurfaceWidget gives null, and the event
    // is dropped.
    return target && target->isEnabled() ? target : nullptr;
}

// The second press must hit the same widget in time and within 2 pixels on both axes: after (10,
// 10), (12, 8) counts and (13, 10) does not. A cleared lastTarget matches nothing, as the caller
// passes a widget.
bool IsDoubleClick(SurfaceWidget* target)
{
    const PointerState& s = State();
    const QPoint d = s.pos - s.lastPos;
    return s.lastTarget == target && timeGetTime() - s.lastTime <= static_cast<uint32_t>(
                                                                     QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
           std::abs(d.x()) <= 2 && std::abs(d.y()) <= 2;
}

// What may change the widget under a resting pointer: the hover watchers look again.
bool MovesWhatIsUnderThePointer(QEvent::Type type)
{
    switch (type) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange:
    case QEvent::ZOrderChange:
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
        return true;
    default:
        return false;
    }
}

// What cancels a press, seen on the whole application: a window blocked by a modal
// one, the program deactivated, the capture holder disabled or hidden. It also wakes
// the hover watchers.
class CancelWatch : public QObject {
public:
    using QObject::QObject;

protected:
    // Returns false throughout: the filter watches events and lets them go on to their receivers.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (MovesWhatIsUnderThePointer(event->type()))
            HoverPoll_Wake();
        switch (event->type()) {
        case QEvent::WindowBlocked:
        case QEvent::ApplicationDeactivate:
            Pointer_Cancel();
            break;
        case QEvent::ApplicationStateChange:
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
                Pointer_Cancel();
            break;
        case QEvent::EnabledChange:
        case QEvent::Hide:
            if (watched == State().capture.data()) {
                auto* w = static_cast<QWidget*>(watched);
                // The event alone does not tell: EnabledChange also comes on enabling, and a Hide
                // from the window system, as on minimising, leaves isVisible() true.
                if (!w->isEnabled() || !w->isVisible())
                    Pointer_Cancel();
            }
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

// --- Keys -------------------------------------------------------------------------

int16_t Key_Code(const QKeyEvent& event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    // Tested before the plain digits, whose range also takes these keys: 5 on the keypad is 96 + 5
    // = 101, in the main row 53.
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<int16_t>(96 + key - Qt::Key_0);
    // Qt's values for letters and digits are the ASCII ones, so they pass unchanged; a letter has
    // its capital's code with or without Shift.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<int16_t>(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<int16_t>(key);
    // The function keys run on from 112: F1 is 112, F5 is 116, F24 is 135.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<int16_t>(112 + key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // Qt names the character, the code names the key. Off the keypad an asterisk is the 8 key
    // (56), and a plus shares 187 with the equals sign.
    case Qt::Key_Asterisk: return keypad ? 106 : 56;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    default: return 0;
    }
}

int16_t Key_Ascii(const QKeyEvent& event)
{
    // These come before the Ctrl rule and the event's text, so modifiers do not change them:
    // Ctrl+Backspace is still 8.
    switch (event.key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    // Ctrl with a letter types its control character (Ctrl+A 1 to Ctrl+Z 26), as X11 and
    // Windows give it, whatever text the event carries.
    const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    // Shift is masked out above, so Ctrl+Shift+C is 67 - 65 + 1 = 3 like Ctrl+C. Ctrl with Alt
    // fails the comparison and goes on to the text, which keeps characters typed that way.
    if (mods == Qt::ControlModifier && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return static_cast<int16_t>(event.key() - Qt::Key_A + 1);
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    // Only the first UTF-16 unit counts. Units from 0x8000 up would turn negative in an int16_t,
    // so they give 0, as does the delete character 0x7F.
    const char16_t c = text.at(0).unicode();
    return c < 0x8000 && c != 0x7F ? static_cast<int16_t>(c) : 0;
}

// Other modifiers, such as Meta or the keypad flag, leave no bit in the mask.
int16_t ShiftMask(Qt::KeyboardModifiers m)
{
    return static_cast<int16_t>((m & Qt::ShiftModifier ? vbShiftMask : 0) | (m & Qt::ControlModifier ? vbCtrlMask : 0) |
                                (m & Qt::AltModifier ? vbAltMask : 0));
}

int16_t Key_Shift(const QKeyEvent& event) { return ShiftMask(event.modifiers()); }

// --- Pointer ------------------------------------------------------------------------

QPoint GetCursorPos() { return State().manual ? State().pos : QCursor::pos(); }

// Null when no widget of the program is at the point, or when the widget there and its parents are
// all disabled.
QWidget* WindowFromPoint(QPoint screen)
{
    // Disabled windows are passed over for their parents, as WindowFromPoint did.
    QWidget* w = QApplication::widgetAt(screen);
    while (w && !w->isEnabled())
        w = w->parentWidget();
    return w;
}

QWidget* GetCapture() { return State().capture.data(); }

// Gives up the capture only. The held buttons and the remembered left press stay, so a release
// over the same widget can still be a click.
void ReleaseCapture() { State().capture = nullptr; }

int16_t Pointer_Buttons() { return State().buttons; }

void Pointer_SetManual(bool manual) { State().manual = manual; }

void InputRouter::FromQt(QPoint screen, int16_t buttons)
{
    PointerState& s = State();
    // Stored before the check below, so that releases made by a cancel go out at the new position.
    s.pos = screen;
    // A button we hold that Qt has up: its release went to a modal box or another program.
    if (s.buttons & ~buttons)
        Pointer_Cancel();
}

void InputRouter::CancelMode(SurfaceWidget* target) { target->OnCancelMode(); }

void InputRouter::Watch()
{
    static CancelWatch* watch = nullptr;
    // Later calls change nothing once the filter is in. Before the application object exists a
    // call does nothing either, so one has to come after it.
    if (watch || !qApp)
        return;
    watch = new CancelWatch(qApp);
    qApp->installEventFilter(watch);
}

// Ends the press as if the buttons had come up: the capture holder gets an Up for each held
// button, then OnCancelMode. The Ups bypass Pointer_Release, so no click follows.
void Pointer_Cancel()
{
    PointerState& s = State();
    if (s.cancelling)
        return;
    // Button mask and holder are copied first, because the state is cleared before the holder is
    // called: its handlers then find no button held and no capture.
    const int16_t held = s.buttons;
    QPointer<SurfaceWidget> holder = qobject_cast<SurfaceWidget*>(s.capture.data());
    s.buttons = 0;
    s.capture = nullptr;
    s.leftPress = nullptr;
    s.lastTarget = nullptr;
    if (!holder)
        return;
    s.cancelling = true;
    const int16_t shift = s.manual ? 0 : ShiftMask(QGuiApplication::keyboardModifiers());
    // The holder is tested again for each button, since the handler of one release may destroy it.
    for (int16_t button : {vbLeftButton, vbRightButton, vbMiddleButton})
        if ((held & button) && holder)
            InputRouter::Deliver(holder, InputRouter::Kind::Up, button, shift, s.pos);
    if (holder)
        InputRouter::CancelMode(holder);
    s.cancelling = false;
}

// Lets a handler tell the releases of a cancel from real ones.
bool Pointer_Cancelling() { return State().cancelling; }

// The target must not be null. With the mouse captured the point may lie outside it: for a corner
// at (100, 50), the pointer at (90, 60) gives (-10, 10). A double click carries neither button nor
// position.
void InputRouter::Deliver(SurfaceWidget* target, Kind kind, int16_t button, int16_t shift, QPoint screen)
{
    const QPointF local = target->mapFromGlobal(QPointF(screen));
    const float x = static_cast<float>(local.x()), y = static_cast<float>(local.y());
    switch (kind) {
    case Kind::Down: target->OnMouseDown(button, shift, x, y); break;
    case Kind::DblClick: target->OnDblClick(); break;
    case Kind::Move: target->OnMouseMove(button, shift, x, y); break;
    case Kind::Up: target->OnMouseUp(button, shift, x, y); break;
    }
}

void InputRouter::Click(SurfaceWidget* target) { target->OnClick(); }

void InputRouter::KeyPress(SurfaceWidget* target, int16_t keyAscii) { target->OnKeyPress(keyAscii); }

// Passes the whole mask of held buttons, where a press or release passes just the button that
// changed.
void Pointer_Move(QPoint screen, int16_t shift)
{
    PointerState& s = State();
    s.pos = screen;
    HoverPoll_Wake();
    if (SurfaceWidget* target = Target())
        InputRouter::Deliver(target, InputRouter::Kind::Move, s.buttons, shift, s.pos);
}

void Pointer_Press(int16_t button, int16_t shift)
{
    PointerState& s = State();
    HoverPoll_Wake();
    // A press of a button already held: its release was lost.
    if (s.buttons & button)
        Pointer_Cancel();
    // Recorded even when no widget takes the press, so that the state still follows the real
    // buttons.
    s.buttons |= button;
    QPointer<SurfaceWidget> target = Target();
    if (!target)
        return;
    // The first button's widget keeps the capture; a second button pressed elsewhere goes to it as
    // well.
    if (!s.capture)
        s.capture = target.data();
    if (button != vbLeftButton) {
        // Another button between two left presses breaks the double click.
        s.lastTarget = nullptr;
        InputRouter::Deliver(target, InputRouter::Kind::Down, button, shift, s.pos);
        return;
    }
    // The second press of a double click raises DblClick in place of MouseDown.
    const bool dbl = IsDoubleClick(target);
    // Forgotten after a double click, so a third quick press starts afresh as a MouseDown instead
    // of making a second double click.
    s.lastTarget = dbl ? nullptr : target;
    s.lastTime = timeGetTime();
    s.lastPos = s.pos;
    // Recorded before the delivery: a handler that leads to Pointer_Cancel must find this press to
    // clear it, or its release could still click.
    s.leftPress = target;
    s.leftPressWasDouble = dbl;
    InputRouter::Deliver(target, dbl ? InputRouter::Kind::DblClick : InputRouter::Kind::Down, button, shift,
                           s.pos);
}

void Pointer_Release(int16_t button, int16_t shift)
{
    PointerState& s = State();
    HoverPoll_Wake();
    // Found before the capture is dropped, so the holder gets its release even with the pointer
    // outside it.
    QPointer<SurfaceWidget> target = Target();
    s.buttons &= static_cast<int16_t>(~button);
    // With left and right held, releasing one keeps the capture for the other.
    if (s.buttons == 0)
        s.capture = nullptr;
    if (!target)
        return;
    // The handler may destroy the widget or cancel the press; target or leftPress is then null and
    // the click test below fails.
    InputRouter::Deliver(target, InputRouter::Kind::Up, button, shift, s.pos);
    if (button != vbLeftButton)
        return;
    // A left press and release on the same widget, ending inside it, is a click
    // (not for the release that ends a double click).
    const bool click = target && s.leftPress == target && !s.leftPressWasDouble &&
                       target->rect().contains(target->mapFromGlobal(s.pos));
    // Cleared before the click handler runs, which may take pointer events of its own.
    s.leftPress = nullptr;
    if (click)
        InputRouter::Click(target);
}

// Queued, so the key press comes from a later turn of the event loop and goes to the widget
// focused then, not at the call. With the focus elsewhere than on a SurfaceWidget nothing is sent.
void SendNulKeystroke()
{
    QMetaObject::invokeMethod(
        qApp,
        [] {
            if (auto* target = qobject_cast<SurfaceWidget*>(QApplication::focusWidget()))
                InputRouter::KeyPress(target, 0);
        },
        Qt::QueuedConnection);
}
