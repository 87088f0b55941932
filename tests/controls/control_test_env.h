// The host window of the control tests, an event log and pointer helpers.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QImage>

#include "platform/ui/form.h"
#include "platform/ui/input.h"
#include "platform/ui/timers.h"
#include "support/render_png.h"
#include "support/ui_test_env.h"

using Events = std::vector<std::string>;

class ControlTest : public UiTest {
protected:
    ControlTest()
    {
        host.setGeometry(100, 100, 320, 200);
        host.SetBackColor(0xE2EFF1);
    }
    void ShowHost()
    {
        host.show();
        host.activateWindow();
        QCoreApplication::processEvents();
        Clock_Advance(1000);  // no double click left over from another test
    }
    void TearDown() override
    {
        while (Pointer_Buttons() != 0)
            Pointer_Release(Pointer_Buttons() & -Pointer_Buttons());
        Pointer_Move(QPoint(0, 0));
    }

    void MoveTo(QWidget* w, int x, int y) { Pointer_Move(w->mapToGlobal(QPoint(x, y))); }
    void ClickAt(QWidget* w, int x, int y, int16_t button = vbLeftButton)
    {
        MoveTo(w, x, y);
        Pointer_Press(button);
        Pointer_Release(button);
    }
    // Lets the hover poller run a few times.
    void Poll() { Clock_Advance(4 * kHoverPollMs); }
    // Delivers what was queued (the keystroke of character code 0 sent on a press).
    void Flush() { QCoreApplication::processEvents(); }

    // An image (enlarged for looking at glyphs) into $TARNWICK_PNG_DIR.
    static void SnapshotImage(const QImage& image, const std::string& name, int scale = 1)
    {
        if (const char* dir = std::getenv("TARNWICK_PNG_DIR"))
            image.scaled(image.width() * scale, image.height() * scale)
                .save(QString::fromStdString(std::string(dir) + "/" + name + ".png"), "PNG");
    }

    Form host;
    Events events;
};

// 0x00BBGGRR of a QColor given as red, green, blue.
constexpr uint32_t Bgr(int r, int g, int b) { return static_cast<uint32_t>(b << 16 | g << 8 | r); }
