/*
 * Drives the UI controls through real Qt events and setters, then checks both their own getters
 * and the Qt widgets inside them. The text box tests follow a character from key, clipboard or
 * setter through the KeyPress handlers into the text, and check how focus leaves the box. The
 * remaining tests cover drawing and geometry, the property bag's handling of defaults, and the
 * font a control takes from its containers.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include "platform/ui/controls.h"
#include "platform/ui/property_bag.h"
#include "platform/ui/user_control.h"
#include "support/ui_test_env.h"

namespace {

using Controls = UiTest;

TEST_F(Controls, TextBoxRaisesChangeOnlyWhenTheTextChanges)
{
    TextBox box;
    int changes = 0;
    QObject::connect(&box, &TextBox::Change, [&] { ++changes; });
    box.SetText("12");
    // Setting the same text again must leave the count at 1. The insert below goes straight to the
    // inner editor, so it shows that edits not made through SetText raise Change too.
    box.SetText("12");
    EXPECT_EQ(changes, 1);
    box.findChild<QLineEdit*>()->insert("3");
    EXPECT_EQ(box.Text(), "123");
    EXPECT_EQ(changes, 2);
    box.SetText("");
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(box.IsEmpty());
}

// A KeyPress handler that drops "a" and types "B" for "b".
void DropAReplaceB(int16_t& ascii)
{
    // The handler changes the character through the reference: 0 drops it, another value replaces
    // it, and an untouched value is typed as it is.
    if (ascii == 'a')
        ascii = 0;
    else if (ascii == 'b')
        ascii = 'B';
}

TEST_F(Controls, KeyPressHandlersDropOrReplaceCharacters)
{
    TextBox box;
    QObject::connect(&box, &TextBox::KeyPress, DropAReplaceB);
    QWidget* editor = box.findChild<QLineEdit*>();
    for (const char* c : {"x", "a", "b"}) {
        // The key code is 0, so the character reaches the box only through the event's text.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(c));
        QCoreApplication::sendEvent(editor, &key);
    }
    EXPECT_EQ(box.Text(), "xB");
}

// A paste into one line is typed: each character goes through the handlers, and no control
// character gets in.
TEST_F(Controls, PastesGoThroughTheKeyPressHandlers)
{
    TextBox box;
    QObject::connect(&box, &TextBox::KeyPress, DropAReplaceB);
    auto* line = box.findChild<QLineEdit*>();
    // Of these five characters x and y pass, a is dropped, b becomes B and the tab is left out as
    // a control character, which gives "xBy".
    QGuiApplication::clipboard()->setText(QStringLiteral("xab\ty"));
    for (const auto& [key, mods] : {std::pair{Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier}}) {
        box.SetText("");
        QTest::keyClick(line, key, mods);
        EXPECT_EQ(box.Text(), "xBy");
    }

    box.SetText("");
    // The context menu's Paste action is a separate route to the clipboard from the shortcuts
    // above, so it must be shown to run the handlers as well.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(1, 1), line->mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(line, &click);
    auto* menu = line->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    // Only the start of the label is compared, because Qt can append the shortcut to the action's
    // text.
    for (QAction* a : menu->actions())
        if (a->text().startsWith(QStringLiteral("&Paste")))
            paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    EXPECT_EQ(box.Text(), "xBy");
    menu->close();
}

TEST_F(Controls, TabAndShiftTabMoveTheFocusOutOfEveryTextBox)
{
    const struct {
        const char* what;
        bool multiLine, digitsOnly;
    } cases[] = {{"one line", false, false}, {"digits only", false, true}, {"multi-line", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* box = new TextBox(&window, c.multiLine);
        auto* next = new QLineEdit(&window);
        next->move(0, 40);
        box->SetText("12");
        QObject::connect(box, &TextBox::KeyPress, [&](int16_t& ascii) {
            if (c.digitsOnly && (ascii < '0' || ascii > '9'))
                ascii = 0;
        });
        window.show();
        window.activateWindow();
        // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier, so both forms are
        // sent. The window has just two focus stops, so moving forward or backward from the box
        // ends at the same line edit.
        for (const auto& [key, mods] : {std::pair{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Backtab, Qt::ShiftModifier},
                                        {Qt::Key_Tab, Qt::ShiftModifier}}) {
            box->setFocus();
            // The box hands its focus to an inner editor, so the proxy is what the window reports
            // and what must receive the key.
            ASSERT_EQ(window.focusWidget(), box->focusProxy());
            // The event carries a tab character as text, so a box that typed it instead of moving
            // the focus would fail the final text check.
            QKeyEvent press(QEvent::KeyPress, key, mods, QStringLiteral("\t"));
            QCoreApplication::sendEvent(box->focusProxy(), &press);
            EXPECT_EQ(window.focusWidget(), next);
        }
        EXPECT_EQ(box->Text(), "12");
    }
}

TEST_F(Controls, MultiLineTextHasCrLfLineEndsCountedInTheCaret)
{
    TextBox box(nullptr, true);
    box.SetText("ab\r\ncd");
    EXPECT_EQ(box.findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("ab\ncd"));
    EXPECT_EQ(box.Text(), "ab\r\ncd");
    // CR and LF count as two positions, so 4 is just before "c" in "ab\r\ncd", although the inner
    // editor holds a single line break there.
    box.SetSelStart(4);
    EXPECT_EQ(box.SelStart(), 4);
    box.SetSelLength(2);
    EXPECT_EQ(box.SelLength(), 2);
    box.AppendText("\r\nef");
    EXPECT_EQ(box.Text(), "ab\r\ncd\r\nef");
    // A start past the end is clamped to the text length: three pairs of letters and two CR LF
    // pairs make 10.
    box.SetSelStart(1000);
    EXPECT_EQ(box.SelStart(), 10);
}

TEST_F(Controls, LabelsShapesLinesAndToolTips)
{
    QWidget form;
    form.resize(100, 100);
    Label label(&form);
    label.SetCaption("Объектов: 3");
    EXPECT_EQ(label.Caption(), "Объектов: 3");
    EXPECT_TRUE(label.testAttribute(Qt::WA_TransparentForMouseEvents));

    ShapeControl shape(&form);
    shape.setGeometry(10, 10, 20, 10);
    shape.SetOpaque(true);
    // The control's colour has red in its low byte while QImage has red in the high one, so
    // 0x0000FF reads back as 0xFF0000. The corner pixel belongs to the black border, the one at
    // (10, 5) to the fill.
    shape.SetBackColor(0x0000FF);
    const QImage img = shape.grab().toImage();
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(img.pixel(10, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_TRUE(shape.testAttribute(Qt::WA_TransparentForMouseEvents));

    LineControl line(&form);
    // The first point is the lower right one, so the geometry must come from the sorted
    // coordinates; the QRect below includes both end points.
    line.SetPoints(50, 40, 10, 20);
    EXPECT_EQ(line.geometry(), QRect(QPoint(10, 20), QPoint(50, 40)));

    SetToolTipText(&shape, "Вверх (BackSpace)");
    EXPECT_EQ(shape.toolTip(), QStringLiteral("Вверх (BackSpace)"));
}

TEST(PropertyBag, MissingKeysGiveTheDefaultAndDefaultsAreNotStored)
{
    PropertyBag bag;
    EXPECT_EQ(bag.Read<std::string>("Caption", "XP CheckBox"), "XP CheckBox");
    // Write takes the key, the value and the default. Here the last two are equal, so nothing is
    // stored and the size stays 0.
    bag.Write<uint32_t>("BackColor", 0x8000000F, 0x8000000F);
    bag.Write<std::string>("Caption", "XP CheckBox", "XP CheckBox");
    EXPECT_EQ(bag.Size(), 0u);
    bag.Write<uint32_t>("ForeColorDisabled", 0x123456, 0x99ACA8);
    bag.Write<bool>("AutoSize", true, false);
    bag.Write<int16_t>("MousePointer", 99, 0);
    FontSpec font{.Name = "Verdana", .Size = 8.25};
    bag.Write<FontSpec>("Font", font, FontSpec{});
    EXPECT_EQ(bag.Read<uint32_t>("ForeColorDisabled", 0), 0x123456u);
    EXPECT_TRUE(bag.Read<bool>("AutoSize", false));
    EXPECT_EQ(bag.Read<int16_t>("MousePointer", 0), 99);
    EXPECT_EQ(bag.Read<int32_t>("AutoSize", 0), 1); // numbers and Booleans convert
    EXPECT_EQ(bag.Read<FontSpec>("Font", FontSpec{}), font);
    EXPECT_EQ(bag.Read<std::string>("AutoSize", "x"), "x"); // another kind: the default
    bag.Write<float>("Single", 1.5f, 0.0f); // single-precision values keep their fraction
    EXPECT_EQ(bag.Read<float>("Single", 0.0f), 1.5f);
    // Writing the default again removes the key.
    bag.Write<bool>("AutoSize", false, false);
    EXPECT_FALSE(bag.Contains("AutoSize"));
}

TEST_F(Controls, AControlTakesItsContainersFontAsAmbientFont)
{
    PictureBox frame;
    FontSpec verdana{.Name = "Verdana", .Size = 8.25};
    frame.SetFont(verdana);
    // The plain widget between the two has no FontSpec of its own, so the search must go on past
    // the direct parent to reach the picture box. Without a parent the result is a default
    // FontSpec.
    QWidget plain(&frame);
    UserControl control(&plain);
    EXPECT_EQ(control.AmbientFont(), verdana);
    UserControl orphan;
    EXPECT_EQ(orphan.AmbientFont(), FontSpec{});
}

} // namespace
