#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count: it takes the place of malloc's.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/message_box.h"
#include "support/dialog_recorder.h"
#include "support/temp_dir.h"
#include "support/ui_test_env.h"

namespace {

// Runs look on the modal dialog once it is up, then cancels it.
void WhenUp(std::function<void(QWidget*)> look)
{
    QTimer::singleShot(0, [look] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        look(dialog);
        dialog->reject();
    });
}

QFileDialog* FileDialogOf(QWidget* w)
{
    auto* dialog = qobject_cast<QFileDialog*>(w);
    return dialog ? dialog : w->findChild<QFileDialog*>();
}

// The bytes the program holds on its heap.
size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Dialog buttons with icons, as an X desktop gives them (the offscreen platform gives none),
// for the time it is installed.
class ButtonIconsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        return hint == SH_DialogButtonBox_ButtonsHaveIcons ? 1 : QProxyStyle::styleHint(hint, option, widget, data);
    }
};

struct ButtonIcons {
    const QString style = QApplication::style()->name();
    ButtonIcons() { QApplication::setStyle(new ButtonIconsStyle(QStyleFactory::create(style))); }
    ~ButtonIcons() { QApplication::setStyle(QStyleFactory::create(style)); }
};

// The four Qt dialogs, each shown once by its backend call.
struct QtDialogCase {
    const char* what;
    std::function<void(QtDialogBackend&)> show;
};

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

// A window manager sets its caption buttons beside the title: a box as narrow as
// "Disk full." showed its title "Error" as an ellipsis.
TEST(Dialogs, AShortMessageStillGetsABoxWideEnoughForItsTitle)
{
    TestApp();
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    QtMessageSink sink;
    EXPECT_EQ(sink.Show("Disk full.", "Error", MsgIcon::Critical, MsgButtons::OK), MsgResult::OK);
    EXPECT_GE(width, 240);
}

TEST(Dialogs, QtDialogsAreTitledAndSpeakRussian)
{
    TestApp();
    UI_LoadQtTranslations();
    FileDialogRequest untitled, titled;
    titled.title = "Сохранить GAI";
    const std::pair<QtDialogCase, const char*> cases[] = {
        {{"open", [&](QtDialogBackend& qt) { qt.OpenFiles(untitled); }}, "Открыть"},
        {{"open, titled", [&](QtDialogBackend& qt) { qt.OpenFiles(titled); }}, "Сохранить GAI"},
        {{"save", [&](QtDialogBackend& qt) { qt.SaveFile(untitled); }}, "Сохранить как"},
        {{"save, titled", [&](QtDialogBackend& qt) { qt.SaveFile(titled); }}, "Сохранить GAI"},
        {{"folder", [](QtDialogBackend& qt) { qt.BrowseFolder("Выберите папку:"); }}, "Обзор папок"},
        {{"colour", [](QtDialogBackend& qt) { qt.ChooseColor(0x0000FF); }}, "Цвет"},
    };
    QtDialogBackend qt;
    for (const auto& [c, title] : cases) {
        SCOPED_TRACE(c.what);
        std::string seenTitle, cancel, fileLabel;
        WhenUp([&](QWidget* w) {
            seenTitle = w->windowTitle().toStdString();
            if (auto* box = w->findChild<QDialogButtonBox*>())
                if (QPushButton* b = box->button(QDialogButtonBox::Cancel))
                    cancel = b->text().toStdString();
            if (QFileDialog* files = FileDialogOf(w))
                fileLabel = files->labelText(QFileDialog::LookIn).toStdString();
        });
        c.show(qt);
        EXPECT_EQ(seenTitle, title);
        EXPECT_EQ(cancel, "Отмена");
        EXPECT_EQ(fileLabel, std::string(c.what) == "colour" ? "" : "Перейти к:");
    }
}

TEST(Dialogs, QtFileDialogsKnowAFileByItsNameAlone)
{
    TestApp();
    // A PNG file under a name without an extension: only its bytes say it is a picture
    // (reading them is what hangs on a file such as /proc/kmsg).
    TempDir dir;
    const std::string picture = dir / "picture";
    std::ofstream(picture, std::ios::binary) << "\x89PNG\r\n\x1a\n" << std::string(64, '\0');
    const QMimeDatabase mimes;
    ASSERT_EQ(mimes.mimeTypeForFile(QString::fromStdString(picture), QMimeDatabase::MatchContent).name(),
              QStringLiteral("image/png"));
    const std::string byName =
        mimes.mimeTypeForFile(QString::fromStdString(picture), QMimeDatabase::MatchExtension).comment().toStdString();

    FileDialogRequest request;
    request.initDir = dir.path();
    const QtDialogCase cases[] = {
        {"open", [&](QtDialogBackend& qt) { qt.OpenFiles(request); }},
        {"save", [&](QtDialogBackend& qt) { qt.SaveFile(request); }},
        {"folder", [](QtDialogBackend& qt) { qt.BrowseFolder(""); }},
    };
    QtDialogBackend qt;
    for (const QtDialogCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string type, folderType;
        bool icon = false, customFolderIcons = true;
        WhenUp([&](QWidget* w) {
            QFileDialog* files = FileDialogOf(w);
            ASSERT_NE(files, nullptr);
            customFolderIcons = !files->testOption(QFileDialog::DontUseCustomDirectoryIcons);
            const QAbstractFileIconProvider* provider = files->iconProvider();
            ASSERT_NE(provider, nullptr);
            const QFileInfo info(QString::fromStdString(picture));
            type = provider->type(info).toStdString();
            icon = !provider->icon(info).isNull();
            folderType = provider->type(QFileInfo(QString::fromStdString(dir.path()))).toStdString();
        });
        c.show(qt);
        EXPECT_EQ(type, byName);
        EXPECT_TRUE(icon);
        EXPECT_EQ(folderType, "Папка");
        EXPECT_FALSE(customFolderIcons);
    }
}

// Runs act on the file dialog once it is up and its folder is listed (entries files);
// act ends it.
void WhenListed(int entries, std::function<void(QFileDialog*)> act)
{
    QTimer::singleShot(0, [entries, act] {
        QFileDialog* dialog = FileDialogOf(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(list, nullptr);
        const bool listed = QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) >= entries; });
        if (!listed)
            dialog->reject();
        ASSERT_TRUE(listed);
        act(dialog);
    });
}

QLineEdit* NameBox(QFileDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

QPushButton* AcceptButton(QFileDialog* dialog)
{
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return box->button(dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save);
}

// What the name box holds is what is opened: the names typed there, while the list highlights
// others as the typing goes, or the entries clicks chose (which the box then shows).
TEST(Dialogs, QtOpenDialogsOpenWhatTheNameBoxHolds)
{
    TestApp();
    TempDir dir;
    std::vector<std::string> all;
    QString typed;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "f_0" + std::to_string(i) + ".png";
        std::ofstream(dir / name) << "x";
        all.push_back(dir / name);
        typed += QStringLiteral("\"%1\" ").arg(QString::fromStdString(name));
    }
    FileDialogRequest request;
    request.initDir = dir.path();
    request.filters = {{"PNG", "*.png"}};
    request.multiSelect = true;
    QtDialogBackend qt;

    WhenListed(8, [&](QFileDialog* dialog) {
        QLineEdit* name = NameBox(dialog);
        name->setFocus();
        QTest::keyClicks(name, typed.trimmed());
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(qt.OpenFiles(request), all);

    WhenListed(8, [&](QFileDialog* dialog) {
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        auto at = [&](int row) { return list->visualRect(list->model()->index(row, 0, list->rootIndex())).center(); };
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at(3));
        AcceptButton(dialog)->click();
    });
    EXPECT_EQ(qt.OpenFiles(request), (std::vector<std::string>{all[1], all[3]}));
}

// A name typed without an extension takes the one of the chosen type; a name with a dot keeps it.
TEST(Dialogs, QtSaveDialogsGiveANameTheChosenTypesExtension)
{
    TestApp();
    TempDir dir;
    const std::pair<std::string, std::string> png{"PNG", "*.png"}, jpg{"JPEG", "*.jpg;*.jpe;*.jpeg"}, all{"Все", "*.*"};
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> filters;
        int32_t index;
        bool next;  // the next type is chosen in the dialog
        const char* typed;
        const char* saved;
    } cases[] = {
        {"png", {png}, 1, false, "shot", "shot.png"},
        {"jpg", {jpg}, 1, false, "shot", "shot.jpg"},
        {"second type", {png, jpg}, 2, false, "shot", "shot.jpg"},
        {"type chosen", {png, jpg}, 1, true, "shot", "shot.jpg"},
        {"every file", {png, all}, 2, false, "shot", "shot"},
        {"dotted", {png}, 1, false, "a.b", "a.b"},
    };
    QtDialogBackend qt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileDialogRequest request;
        request.initDir = dir.path();
        request.filters = c.filters;
        request.filterIndex = c.index;
        WhenListed(0, [&](QFileDialog* dialog) {
            if (c.next)
                QTest::keyClick(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")), Qt::Key_Down);
            QLineEdit* name = NameBox(dialog);
            name->setFocus();
            QTest::keyClicks(name, QString::fromLatin1(c.typed));
            AcceptButton(dialog)->click();
        });
        EXPECT_EQ(qt.SaveFile(request), std::optional<std::string>(dir / c.saved));
    }
}

} // namespace

TEST(Dialogs, QtDialogsShownAgainAndAgainHoldNoMore)
{
    TestApp();
    FileDialogRequest request;
    const QtDialogCase cases[] = {
        {"open", [&](QtDialogBackend& qt) { qt.OpenFiles(request); }},
        {"save", [&](QtDialogBackend& qt) { qt.SaveFile(request); }},
        {"folder", [](QtDialogBackend& qt) { qt.BrowseFolder(""); }},
        {"colour", [](QtDialogBackend& qt) { qt.ChooseColor(0); }},
    };
    const ButtonIcons icons;
    QtDialogBackend qt;
    for (const QtDialogCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Drawn, as a user sees it: its icons go through Qt's pixmap cache.
        auto show = [&] {
            WhenUp([](QWidget* w) { w->grab(); });
            c.show(qt);
        };
        // The first ones load what stays for good (translations, the file types, fonts).
        for (int i = 0; i < 5; ++i)
            show();
        // What the dialogs left to be deleted later is not what they hold.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const size_t before = HeapInUse();
        for (int i = 0; i < 40; ++i)
            show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Each file dialog left 10 KB and more of pixmaps behind, the colour dialog 4 KB
        // (its buttons' icons); a few hundred bytes come and go with Qt's threads and timers.
        EXPECT_LT(HeapInUse(), before + 40 * 2048);
    }
}
