// Mouse and keyboard as the controls see them: Windows key codes, button and shift
// masks, the pointer position, mouse capture and double-click detection.
//
// Mouse input of every SurfaceWidget goes through the functions below, whether it
// comes from Qt or from a test that drives the pointer, so both take the same road.
#pragma once

#include <cstdint>

#include <QPoint>
#include <Qt>

class QKeyEvent;
class QWidget;

// Button masks and shift masks.
constexpr int16_t vbLeftButton = 1;
constexpr int16_t vbRightButton = 2;
constexpr int16_t vbMiddleButton = 4;
constexpr int16_t vbShiftMask = 1;
constexpr int16_t vbCtrlMask = 2;
constexpr int16_t vbAltMask = 4;

// Windows key codes.
constexpr int16_t vbKeyBack = 8;
constexpr int16_t vbKeyTab = 9;
constexpr int16_t vbKeyReturn = 13;
constexpr int16_t vbKeyShift = 16;
constexpr int16_t vbKeyControl = 17;
constexpr int16_t vbKeyMenu = 18;
constexpr int16_t vbKeyEscape = 27;
constexpr int16_t vbKeySpace = 32;
constexpr int16_t vbKeyPageUp = 33;
constexpr int16_t vbKeyPageDown = 34;
constexpr int16_t vbKeyEnd = 35;
constexpr int16_t vbKeyHome = 36;
constexpr int16_t vbKeyLeft = 37;
constexpr int16_t vbKeyUp = 38;
constexpr int16_t vbKeyRight = 39;
constexpr int16_t vbKeyDown = 40;
constexpr int16_t vbKeyInsert = 45;
constexpr int16_t vbKeyDelete = 46;

// The Windows key code of a key event; 0 for a key without one.
int16_t Key_Code(const QKeyEvent& event);
// The character code of a key event (Backspace 8, Enter 13, Esc 27 and Ctrl+letter 1 to 26
// included); 0 for none.
int16_t Key_Ascii(const QKeyEvent& event);
int16_t Key_Shift(const QKeyEvent& event);
// The shift mask of Qt's modifiers.
int16_t ShiftMask(Qt::KeyboardModifiers modifiers);

// --- Pointer -----------------------------------------------------------------

// The pointer's screen position (GetCursorPos).
QPoint GetCursorPos();
// The widget under a screen point (WindowFromPoint); nullptr over none of ours.
QWidget* WindowFromPoint(QPoint screen);

// The widget holding the mouse: given by a press to the widget pressed, kept until
// the last button is released or ReleaseCapture.
QWidget* GetCapture();
void ReleaseCapture();

// Pointer input, in screen pixels. A left press near the last one on the same
// widget within the double-click time is a double click.
void Pointer_Move(QPoint screen, int16_t shift = 0);
void Pointer_Press(int16_t button, int16_t shift = 0);
void Pointer_Release(int16_t button, int16_t shift = 0);
// The buttons held.
int16_t Pointer_Buttons();

// Cancels the press in progress, whose release would go elsewhere (a modal box,
// another program): the capture holder gets a MouseUp for each held button (no
// Click) and then OnCancelMode; capture and held buttons are cleared. Run before
// every modal box and dialog, when a window is blocked by one, when the program is
// deactivated, when Qt reports a held button as up, and when the capture holder is
// disabled or hidden mid-press. Nothing happens when no button is held.
void Pointer_Cancel();
// True while Pointer_Cancel delivers its MouseUps: a release that is no real one
// (controls change no value on it).
bool Pointer_Cancelling();

// Tests place the pointer themselves: while on, GetCursorPos gives the position of
// the last Pointer_Move instead of the real one.
void Pointer_SetManual(bool manual);

// Sends one keystroke of character code 0 to the widget with the keyboard focus,
// without waiting for it to be handled.
void SendNulKeystroke();
