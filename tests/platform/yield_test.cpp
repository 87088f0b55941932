/*
 * Checks how closing a form works together with DoEvents: a close that arrives while an operation
 * yields is held back and announced through CloseDeferred, then carried out once ordinary event
 * processing resumes. Outside a yield, RunWhenNotYielding runs its action before it returns. A
 * form set to hide on close refuses the close but can be shown again.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QPointer>

#include "platform/ui/form.h"
#include "platform/ui/yield.h"
#include "support/ui_test_env.h"

namespace {

TEST(Yield, ClosingAWindowWhileAnOperationYieldsWaitsForItToReturn)
{
    TestApp();
    QPointer<Form> form = new Form;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    int deferred = 0;
    QObject::connect(form, &Form::CloseDeferred, [&] { ++deferred; });
    // An operation that yields after every item; the user closes the window after the second.
    bool aliveThroughout = true;
    for (int item = 0; item < 5; ++item) {
        // Queued, so the close does not run here but when the DoEvents below processes events.
        if (item == 2)
            QMetaObject::invokeMethod(form, [&] { form->close(); }, Qt::QueuedConnection);
        DoEvents();
        aliveThroughout &= !form.isNull() && form->isVisible();
    }
    EXPECT_TRUE(aliveThroughout);
    EXPECT_EQ(deferred, 1);
    // Back in the message loop, the close goes through.
    QCoreApplication::processEvents();
    // Outside a running event loop processEvents leaves DeferredDelete events pending, so the
    // deletion from WA_DeleteOnClose must be flushed by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST(Yield, ActionsRunAtOnceOutsideAYield)
{
    TestApp();
    int runs = 0;
    RunWhenNotYielding([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Yield_Active());
}

TEST(Yield, AToolWindowThatHidesOnCloseStaysUsable)
{
    TestApp();
    Form form;
    form.SetHideOnClose(true);
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(form.isVisible());
    form.show();
    EXPECT_TRUE(form.isVisible());
}

} // namespace
