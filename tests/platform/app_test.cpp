/*
 * Sends a throwing handler one event and checks that the std::bad_alloc ends in a single recorded
 * message and a false result from sendEvent.
 */
#include <gtest/gtest.h>

#include <new>

#include <QEvent>
#include <QObject>

#include "platform/ui/app.h"
#include "support/message_recorder.h"
#include "support/ui_test_env.h"

namespace {

// An object whose handler runs out of memory on the events the test sends it.
class Starved : public QObject {
public:
    bool event(QEvent* e) override
    {
        // Events other than User keep QObject's normal handling, so only the event sent by the
        // test throws.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        throw std::bad_alloc();
    }
};

TEST(UIApplication, MemoryRunningOutInAHandlerEndsTheHandlerNotTheProgram)
{
    QApplication& app = TestApp();
    ASSERT_NE(dynamic_cast<UI_Application*>(&app), nullptr);
    MessageRecorder messages;
    Starved target;
    QEvent e(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &e));
    // Stops here unless exactly one message exists, because the next lines index the first.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Not enough memory.");
    EXPECT_EQ(messages.shown[0].title, "Error");
}

}  // namespace
