/*
 * Drives the check box with a simulated pointer and clock and checks its value, the order of its
 * events and the pixels it draws. The fixture connects the control's signals to one shared events
 * list, so a test compares the run of names since its start or since it last cleared the list.
 * Pixels are checked against the glyph strip, where a frame's number is value * 4 + look, the
 * looks being normal, hover, pressed and disabled. Tests advance the clock themselves, which
 * decides whether two presses are separate clicks or a double click. The last test covers
 * WrapCaption alone, without a control.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "control_test_env.h"
#include "controls/check_box.h"
#include "resources/resources.h"

namespace {

class TestCheckBox : public XP_CheckBox {
public:
    using XP_CheckBox::XP_CheckBox;
    using XP_CheckBox::OnCancelMode;
};

// Whether the 13 x 13 glyph at (x, y) of the control is frame number frame of the strip.
bool ShowsFrame(SurfaceWidget& w, int x, int y, const Picture& strip, int frame)
{
    const QImage& img = w.Image();
    // Frames lie one below another, so frame 8 starts at row 104. The mask drops the alpha byte,
    // and a single differing pixel makes a mismatch.
    for (int j = 0; j < 13; ++j)
        for (int i = 0; i < 13; ++i)
            if ((img.pixel(x + i, y + j) & 0xFFFFFF) != (strip->image.pixel(i, frame * 13 + j) & 0xFFFFFF))
                return false;
    return true;
}

class CheckBox : public ControlTest {
protected:
    CheckBox()
    {
        box = new TestCheckBox(&host);
        box->SetBounds(10, 10, 140, 17);
        box->SetCaption("Автоматически");
        auto log = [this](const char* name) { return [this, name] { events.push_back(name); }; };
        QObject::connect(box, &XP_CheckBox::Click, log("Click"));
        QObject::connect(box, &XP_CheckBox::DblClick, log("DblClick"));
        QObject::connect(box, &XP_CheckBox::Change, log("Change"));
        QObject::connect(box, &XP_CheckBox::Check, log("Check"));
        QObject::connect(box, &XP_CheckBox::Gray, log("Gray"));
        QObject::connect(box, &XP_CheckBox::Uncheck, log("Uncheck"));
        QObject::connect(box, &XP_CheckBox::MouseOut, log("MouseOut"));
        auto mouse = [this](const char* name) {
            return [this, name](int16_t& button, int16_t&, float&, float&) {
                events.push_back(std::string(name) + "(" + std::to_string(button) + ")");
            };
        };
        QObject::connect(box, &XP_CheckBox::MouseDown, mouse("MouseDown"));
        QObject::connect(box, &XP_CheckBox::MouseUp, mouse("MouseUp"));
        QObject::connect(box, &XP_CheckBox::KeyDown,
                         [this](int16_t& code, int16_t&) { events.push_back("KeyDown" + std::to_string(code)); });
        QObject::connect(box, &XP_CheckBox::KeyPress,
                         [this](int16_t& ascii) { events.push_back("KeyPress" + std::to_string(ascii)); });
        ShowHost();
    }
    int GlyphTop() { return (box->height() - 13) / 2; }
    void Key(QEvent::Type type, int key, const QString& text)
    {
        QKeyEvent e(type, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(box, &e);
    }

    TestCheckBox* box = nullptr;
    Picture strip = LoadResPicture("CHECKBOX");
};

TEST_F(CheckBox, StripHoldsTwelveSquareFramesInTheTableColours)
{
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->width(), 13);
    EXPECT_EQ(strip->height(), 156);
    // Reads a pixel by its place within a frame: frame 3 at (6, 6) is row 45 of the strip.
    auto at = [&](int frame, int x, int y) { return FromQRgb(strip->image.pixel(x, frame * 13 + y)); };
    EXPECT_EQ(at(0, 0, 0), Bgr(28, 81, 128));
    EXPECT_EQ(at(3, 6, 0), Bgr(167, 166, 170));
    EXPECT_EQ(at(3, 6, 6), Bgr(255, 255, 255));
    // The tick's foot at (5, 9): green, darker pressed, grey disabled.
    EXPECT_EQ(at(4, 5, 9), Bgr(33, 161, 33));
    EXPECT_EQ(at(5, 5, 9), Bgr(33, 161, 33));
    EXPECT_EQ(at(6, 5, 9), Bgr(28, 134, 26));
    EXPECT_EQ(at(7, 5, 9), Bgr(167, 166, 170));
    // The gray value's square.
    EXPECT_EQ(at(8, 6, 6), Bgr(115, 193, 114));
    EXPECT_EQ(at(9, 6, 6), Bgr(33, 161, 33));
    EXPECT_EQ(at(10, 6, 6), Bgr(28, 134, 26));
    EXPECT_EQ(at(11, 6, 6), Bgr(167, 166, 170));
    // The face lightens towards the bottom right, the pressed face is darker.
    EXPECT_LT(at(0, 2, 2) & 0xFF, at(0, 10, 10) & 0xFF);
    EXPECT_LT(at(2, 6, 6) & 0xFF, at(0, 6, 6) & 0xFF);
}

TEST_F(CheckBox, TwoValueBoxAlternatesWithEventsInOrder)
{
    ClickAt(box, 5, 8);
    EXPECT_EQ(box->Value(), 1);
    // Without this pause the next press would count as a double click and log DblClick in place of
    // MouseDown, as it does after an advance of 100 in the double-click test.
    Clock_Advance(1000);
    ClickAt(box, 5, 8);
    EXPECT_EQ(box->Value(), 0);
    EXPECT_EQ(events, (Events{"MouseDown(1)", "MouseUp(1)", "Check", "Change", "Click", "MouseDown(1)", "MouseUp(1)",
                              "Uncheck", "Change", "Click"}));
}

TEST_F(CheckBox, ThreeValueBoxRunsThroughGray)
{
    // NumStates is not the number of values: 0 stands for two values and 1 for three.
    box->SetNumStates(1);
    std::vector<int> values;
    for (int i = 0; i < 3; ++i) {
        Clock_Advance(1000);
        ClickAt(box, 5, 8);
        values.push_back(box->Value());
    }
    EXPECT_EQ(values, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(events, (Events{"MouseDown(1)", "MouseUp(1)", "Check", "Change", "Click", "MouseDown(1)", "MouseUp(1)",
                              "Gray", "Change", "Click", "MouseDown(1)", "MouseUp(1)", "Uncheck", "Change",
                              "Click"}));
}

TEST_F(CheckBox, AssignmentsAreCorrectedAndClampedWithoutEvents)
{
    // The value 7 ends at the highest one allowed, 1 in a two-value box and 2 in a three-value
    // one. NumStates is brought into range as well: 9 becomes 1, so the gray value 2 stays, while
    // -2 becomes 0, so 2 turns into 1.
    struct Case {
        int32_t numStates, value, expectValue;
    } cases[] = {{0, 2, 1}, {1, 2, 2}, {0, 7, 1}, {1, 7, 2}, {1, -3, 0}, {9, 2, 2}, {-2, 2, 1}};
    for (const Case& c : cases) {
        // The box is reused from case to case. NumStates has to be set before the value, because
        // setting it turns a gray value into checked.
        box->SetNumStates(c.numStates);
        box->SetValue(c.value);
        EXPECT_EQ(box->Value(), c.expectValue) << c.numStates << " " << c.value;
        EXPECT_GE(box->NumStates(), 0);
        EXPECT_LE(box->NumStates(), 1);
    }
    box->SetNumStates(1);
    box->SetValue(2);
    box->SetNumStates(1);  // whatever the new NumStates, a gray value becomes checked
    EXPECT_EQ(box->Value(), 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(CheckBox, LoadingClampsAndKeepsTheGrayValueOfATwoValueBox)
{
    // Stored values out of range do not all go to the nearest bound: NumStates -2 becomes 0 and
    // Value 9 becomes 2, but Aligment 5 falls back to 0, not to 1.
    PropertyBag bag;
    bag.Write<int32_t>("NumStates", -2, 0);
    bag.Write<int32_t>("Value", 9, 0);
    bag.Write<int32_t>("Aligment", 5, 0);
    TestCheckBox loaded(&host);
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.NumStates(), 0);
    EXPECT_EQ(loaded.Value(), 2);  // no two-value correction on load
    EXPECT_EQ(loaded.Aligment(), 0);
    loaded.SetBounds(0, 0, 80, 17);
    loaded.show();
    // Frame 8 is the gray value in its normal look, and row 2 centres the 13 pixel glyph in a
    // height of 17.
    EXPECT_TRUE(ShowsFrame(loaded, 0, 2, strip, 8));
}

TEST_F(CheckBox, ReleaseOutsideKeepsTheValueAndTheEdgeStillCycles)
{
    MoveTo(box, 5, 8);
    Pointer_Press(vbLeftButton);
    // For a width of 140 this is x = 141, which counts as outside: the release logs MouseUp and
    // then MouseOut, with no Click.
    MoveTo(box, box->width() + 1, 8);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(box->Value(), 0);
    Clock_Advance(1000);
    MoveTo(box, 5, 8);
    Pointer_Press(vbLeftButton);
    // The last pixel column is 139, yet (140, 17) still counts as inside: the hit test includes
    // the right and bottom edges themselves.
    MoveTo(box, box->width(), box->height());
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(box->Value(), 1);
    EXPECT_EQ(events, (Events{"MouseDown(1)", "MouseUp(1)", "MouseOut", "MouseDown(1)", "MouseUp(1)", "Check", "Change",
                              "Click"}));
}

TEST_F(CheckBox, RightPressReleasesTheCaptureAndNeverCycles)
{
    MoveTo(box, 5, 8);
    Pointer_Press(vbRightButton);
    EXPECT_EQ(GetCapture(), nullptr);
    Pointer_Release(vbRightButton);
    EXPECT_EQ(box->Value(), 0);
    EXPECT_EQ(events, (Events{"MouseDown(2)", "MouseUp(2)"}));
}

TEST_F(CheckBox, DoubleClickCyclesOnEveryReleaseWithAClickEach)
{
    MoveTo(box, 5, 8);
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    // Short enough for the next press to log DblClick instead of MouseDown. Its release cycles all
    // the same, so the value goes from 0 to 1 and back to 0.
    Clock_Advance(100);
    Pointer_Press(vbLeftButton);
    Pointer_Release(vbLeftButton);
    EXPECT_EQ(box->Value(), 0);
    EXPECT_EQ(events, (Events{"MouseDown(1)", "MouseUp(1)", "Check", "Change", "Click", "DblClick", "MouseUp(1)",
                              "Uncheck", "Change", "Click"}));
}

TEST_F(CheckBox, KeysAreSilentWhileTheLeftButtonIsHeld)
{
    MoveTo(box, 5, 8);
    Pointer_Press(vbLeftButton);
    Flush();  // the keystroke of character code 0 sent on the press
    Key(QEvent::KeyPress, Qt::Key_A, "a");
    // This release completes a click, which is where the value 1 checked at the end comes from.
    Pointer_Release(vbLeftButton);
    events.clear();
    Key(QEvent::KeyPress, Qt::Key_A, "a");
    EXPECT_EQ(events, (Events{"KeyDown65", "KeyPress97"}));
    EXPECT_EQ(box->Value(), 1);  // keys never change the value
}

TEST_F(CheckBox, AutoSizeFollowsTheCaption)
{
    box->SetCaption("");
    box->SetAutoSize(true);
    // 195 twips are 13 pixels of 15 twips each: without a caption the width is the glyph alone,
    // and the 4 extra pixels below come only with text.
    EXPECT_EQ(box->WidthTwips(), 195);
    box->SetCaption("Звук");
    EXPECT_EQ(box->width(), box->TextWidth("Звук") + 13 + 4);
}

TEST_F(CheckBox, LooksFollowThePointerAndMouseOutComesOncePerStay)
{
    MoveTo(box, 5, 8);
    EXPECT_EQ(box->LastLook(), GlyphCaptionControl::kLookHover);
    EXPECT_TRUE(ShowsFrame(*box, 0, GlyphTop(), strip, 1));
    Pointer_Press(vbLeftButton);
    EXPECT_EQ(box->LastLook(), GlyphCaptionControl::kLookPressed);
    EXPECT_FALSE(box->Hover().Running());  // the press holds the capture
    // Outside the 140 pixel wide box with the button still held, the look falls back to hover, not
    // to normal.
    MoveTo(box, 200, 8);
    EXPECT_EQ(box->LastLook(), GlyphCaptionControl::kLookHover);
    MoveTo(box, 5, 8);
    Pointer_Release(vbLeftButton);
    EXPECT_TRUE(box->Hover().Running());
    MoveTo(&host, 300, 150);
    // The first poll finds that the pointer has gone; the second would show up a repeated MouseOut
    // in the count below.
    Poll();
    Poll();
    EXPECT_FALSE(box->Hover().Running());
    EXPECT_EQ(box->LastLook(), GlyphCaptionControl::kLookNormal);
    EXPECT_TRUE(ShowsFrame(*box, 0, GlyphTop(), strip, 4));
    EXPECT_EQ(std::count(events.begin(), events.end(), "MouseOut"), 1);
}

TEST_F(CheckBox, DisablingUnderThePointerCountsAsLeaving)
{
    MoveTo(box, 5, 8);
    box->SetEnabled(false);
    Poll();
    EXPECT_EQ(events, (Events{"MouseOut"}));
    EXPECT_TRUE(ShowsFrame(*box, 0, GlyphTop(), strip, 3));
}

TEST_F(CheckBox, CancelledPressClearsThePressedLook)
{
    MoveTo(box, 5, 8);
    Pointer_Press(vbLeftButton);
    ASSERT_EQ(box->Pressed(), 1);
    ReleaseCapture();
    // The handler is called directly. The pointer still rests on the box, so the look returns to
    // hover, and as no release came the value stays 0, which gives frame 1.
    box->OnCancelMode();
    EXPECT_EQ(box->Pressed(), 0);
    EXPECT_EQ(box->LastLook(), GlyphCaptionControl::kLookHover);
    EXPECT_TRUE(ShowsFrame(*box, 0, GlyphTop(), strip, 1));
}

TEST_F(CheckBox, CaptionColourFollowsTheLook)
{
    box->SetForeColor(0x0000FF);
    box->SetForeColorMove(0x00FF00);
    box->SetForeColorDown(0xFF0000);
    box->SetForeColorDisabled(0x00FFFF);
    // The search starts at x = 15, past the 13 pixel glyph and its 2 pixel gap, so the glyph's own
    // colours cannot count. The match is exact: at least one pixel has to carry the pure caption
    // colour, as a blended edge does not pass.
    auto inked = [&](uint32_t colour) {
        const QImage& img = box->Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 15; x < img.width(); ++x)
                if (FromQRgb(img.pixel(x, y)) == colour)
                    return true;
        return false;
    };
    // The last case passes look 0 and still expects the disabled colour: that colour follows the
    // enabled flag, not the look number.
    struct Case {
        int look;
        bool enabled;
        uint32_t colour;
    } cases[] = {{0, true, 0x0000FF}, {1, true, 0x00FF00}, {2, true, 0xFF0000}, {0, false, 0x00FFFF}};
    for (const Case& c : cases) {
        box->SetEnabled(c.enabled);
        box->DrawState(c.look);
        EXPECT_TRUE(inked(c.colour)) << c.look << " " << c.enabled;
    }
}

TEST_F(CheckBox, RightAlignmentPutsTheGlyphAtTheRightEdge)
{
    box->SetAligment(1);
    EXPECT_TRUE(ShowsFrame(*box, box->width() - 13, GlyphTop(), strip, 0));
    // The caption ends left of the glyph: nothing dark in the glyph's two-pixel gap.
    const QImage& img = box->Image();
    for (int y = 0; y < box->height(); ++y)
        for (int x = box->width() - 15; x < box->width() - 13; ++x)
            EXPECT_EQ(FromQRgb(img.pixel(x, y)), TranslateColor(vbButtonFace)) << x << "," << y;
}

TEST_F(CheckBox, PropertiesRoundTripAndDefaultsAreLeftOut)
{
    PropertyBag empty;
    // This caption is the stored default, which the fixture had replaced. A property equal to its
    // default is not written, so the bag has to stay empty.
    box->SetCaption("XP CheckBox");
    box->SetFont(box->AmbientFont());  // the container's font is the stored default
    box->WriteProperties(empty);
    EXPECT_EQ(empty.Size(), 0u);

    box->SetCaption("Ассоциации");
    box->SetNumStates(1);
    box->SetValue(2);
    box->SetAligment(1);
    box->SetForeColorMove(0x123456);
    PropertyBag bag;
    box->WriteProperties(bag);
    TestCheckBox loaded(&host);
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Caption(), "Ассоциации");
    EXPECT_EQ(loaded.NumStates(), 1);
    EXPECT_EQ(loaded.Value(), 2);
    EXPECT_EQ(loaded.Aligment(), 1);
    EXPECT_EQ(loaded.ForeColorMove(), 0x123456u);
}

TEST_F(CheckBox, SnapshotOfTheStates)
{
    // Values 0..2 across, looks normal, hover, pressed and disabled down.
    Form sheet;
    sheet.setGeometry(0, 0, 3 * 110, 4 * 20);
    sheet.SetBackColor(0xE2EFF1);
    XP_CheckBox* boxes[3][4];
    for (int value = 0; value < 3; ++value)
        for (int look = 0; look < 4; ++look) {
            auto* b = boxes[value][look] = new XP_CheckBox(&sheet);
            b->SetBounds(value * 110 + 4, look * 20 + 2, 104, 17);
            b->SetBackColor(0xE2EFF1);
            // Has to come before SetValue, as a two-value box would turn the gray value 2 into 1.
            b->SetNumStates(1);
            b->SetValue(value);
            b->SetCaption(look == 3 ? "Отключено" : "Значение " + std::to_string(value));
            b->SetEnabled(look != 3);
        }
    sheet.show();
    QCoreApplication::processEvents();
    for (int value = 0; value < 3; ++value)
        for (int look = 0; look < 4; ++look) {
            // The disabled look is not requested by number: SetEnabled(false) brings it about
            // while look 0 is drawn. The frame is still value * 4 + 3, so 11 for the gray value.
            boxes[value][look]->DrawState(look == 3 ? 0 : look);
            EXPECT_TRUE(ShowsFrame(*boxes[value][look], 0, 2, strip, value * 4 + look));
        }
    SnapshotImage(sheet.grab().toImage(), "checkbox_states", 3);

    // A long caption wraps at blanks.
    box->SetBounds(10, 10, 110, 40);
    box->SetCaption("Проигрывать анимацию автоматически");
    SnapshotImage(box->Image(), "checkbox_wrapped", 3);
    EXPECT_TRUE(ShowsFrame(*box, 0, (40 - 13) / 2, strip, 0));
    box->SetAligment(1);
    SnapshotImage(box->Image(), "checkbox_wrapped_right", 3);
    // The glyph now starts at column 97, and at row 13, as half of the 27 spare rows is rounded
    // down.
    EXPECT_TRUE(ShowsFrame(*box, 110 - 13, (40 - 13) / 2, strip, 0));
}

// --- Caption wrapping ----------------------------------------------------------------

TEST(WrapCaption, BreaksAtBlanksAndCutsLongWords)
{
    // One unit per character; a text's width is its widest line.
    auto width = [](const QString& s) {
        // Without replacing the pair first, the carriage return would count as a character and
        // make each wrapped line but the last one unit too wide.
        int widest = 0;
        for (const QString& line : QString(s).replace("\r\n", "\n").split('\n'))
            widest = std::max(widest, static_cast<int>(line.size()));
        return widest;
    };
    // "one two" is exactly 7 wide, so the limit is inclusive, and the blank at the break is
    // swallowed. Of the two blanks in "a  b" only one goes, and the first line keeps the other. A
    // limit of 0 still puts one character on each line, and an empty text comes back empty even
    // for -1.
    struct Case {
        const char* text;
        int max;
        const char* expect;
    } cases[] = {
        {"fits as is", 10, "fits as is"},
        {"one two three", 7, "one two\r\nthree"},
        {"abcdefghij", 4, "abcd\r\nefgh\r\nij"},
        {"abc", 0, "a\r\nb\r\nc"},
        {"ab abcdefgh cd", 4, "ab\r\nabcd\r\nefgh\r\ncd"},
        {"a  b", 2, "a \r\nb"},
        {"", -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapCaption(QString::fromUtf8(c.text), c.max, width).toStdString(), c.expect)
            << c.text << " / " << c.max;
    // Cyrillic is cut by characters, not bytes.
    EXPECT_EQ(WrapCaption(QString::fromUtf8("Звуки"), 2, width).toStdString(), "Зв\r\nук\r\nи");
}

} // namespace
