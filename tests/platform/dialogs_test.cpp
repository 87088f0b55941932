#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include "platform/ui/dialogs.h"
#include "platform/ui/message_box.h"
#include "support/dialog_recorder.h"
#include "support/ui_test_env.h"

namespace {

TEST(Dialogs, FiltersBecomePairsAndQtNameFilters)
{
    const auto pairs = Dialog_SplitFilter("Все файлы (*.*)|*.*|PNG и GI файлы (*.png;*.gi)|*.png;*.gi");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].first, "PNG и GI файлы (*.png;*.gi)");
    EXPECT_EQ(pairs[1].second, "*.png;*.gi");
    EXPECT_EQ(Dialog_QtNameFilter(pairs[0]), "Все файлы (*.*) (*)");
    EXPECT_EQ(Dialog_QtNameFilter(pairs[1]), "PNG и GI файлы (*.png;*.gi) (*.png *.gi)");
    EXPECT_TRUE(Dialog_SplitFilter("no patterns").empty());
}

TEST(Dialogs, GoThroughTheInstalledBackendAndAreCancelledWithoutOne)
{
    EXPECT_TRUE(Dialog_OpenFiles({}).empty());
    EXPECT_FALSE(Dialog_ChooseColor(0xFF).has_value());
    DialogRecorder recorder;
    recorder.openAnswer = {"/data/a.png", "/data/b.png"};
    recorder.colourAnswer = 0x00FF00;
    FileDialogRequest request;
    request.multiSelect = true;
    request.initDir = "/data";
    EXPECT_EQ(Dialog_OpenFiles(request), recorder.openAnswer);
    EXPECT_EQ(recorder.opened.at(0).initDir, "/data");
    EXPECT_EQ(Dialog_ChooseColor(0x0000FF), 0x00FF00u);
    EXPECT_EQ(recorder.colourRequests, (std::vector<uint32_t>{0x0000FF}));
    EXPECT_FALSE(Dialog_SaveFile(request).has_value());
    EXPECT_FALSE(Dialog_BrowseFolder("Выберите папку:").has_value());
    EXPECT_EQ(recorder.folderPrompts.at(0), "Выберите папку:");
}

TEST(Dialogs, QtMessageBoxesShowTheIconButtonsAndTitle)
{
    TestApp();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    int buttons = 0;
    // Answers the box with its "No" button once it is up.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        icon = box->icon();
        title = box->windowTitle();
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::No)->click();
    });
    QtMessageSink sink;
    EXPECT_EQ(sink.Show("GAI проект содержит ошибки. Продолжить?", "Ошибки", MsgIcon::Question,
                        MsgButtons::YesNoCancel),
              MsgResult::No);
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(title, QStringLiteral("Ошибки"));
    EXPECT_EQ(buttons, 3);
}

} // namespace
