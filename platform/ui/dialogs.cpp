#include "platform/ui/dialogs.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QHash>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPixmapCache>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ui/colors.h"
#include "platform/ui/input.h"
#include "platform/ui/yield.h"

namespace {

DialogBackend* g_backend = nullptr;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Icons and types by an entry's name and kind alone. Qt's own providers ask the MIME
// database, which reads a file's first bytes on the interface thread: a read of
// /proc/kmsg, say, never returns.
class NameIconProvider : public QAbstractFileIconProvider {
public:
    NameIconProvider()
    {
        setOptions(DontUseCustomDirectoryIcons);
        // Made here, on the interface thread: the dialog's gatherer thread asks for them too.
        const QStyle* style = QApplication::style();
        computer_ = style->standardIcon(QStyle::SP_ComputerIcon);
        desktop_ = style->standardIcon(QStyle::SP_DesktopIcon);
        trash_ = style->standardIcon(QStyle::SP_TrashIcon);
        network_ = style->standardIcon(QStyle::SP_DriveNetIcon);
        drive_ = style->standardIcon(QStyle::SP_DriveHDIcon);
        folder_ = style->standardIcon(QStyle::SP_DirIcon);
        folderLink_ = style->standardIcon(QStyle::SP_DirLinkIcon);
        file_ = style->standardIcon(QStyle::SP_FileIcon);
        fileLink_ = style->standardIcon(QStyle::SP_FileLinkIcon);
    }

    QIcon icon(IconType type) const override
    {
        switch (type) {
        case Computer: return computer_;
        case Desktop: return desktop_;
        case Trashcan: return trash_;
        case Network: return network_;
        case Drive: return drive_;
        case Folder: return folder_;
        case File: return file_;
        }
        return file_;
    }

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return drive_;
        if (info.isDir())
            return info.isSymLink() ? folderLink_ : folder_;
        return info.isSymLink() ? fileLink_ : file_;
    }

    QString type(const QFileInfo& info) const override
    {
        // Qt's translations have no Russian for its own two kind names.
        if (info.isRoot())
            return QStringLiteral("Диск");
        if (info.isDir())
            return QStringLiteral("Папка");
        // By the extension, or by the kind of a special file (pipe, device, socket).
        const QMimeType mime = mimes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase mimes_;
    QIcon computer_, desktop_, trash_, network_, drive_, folder_, folderLink_, file_, fileLink_;
};

// Qt's folder model gives its first column's header a new blank picture at every paint,
// and Qt's pixmap cache keeps a key for each for good: the header goes without it.
class NoHeaderPictures : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return role == Qt::DecorationRole ? QVariant() : QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// Qt's own dialog, listing a folder without reading any file in it.
void PrepareListing(QFileDialog& dialog)
{
    static NameIconProvider* provider = new NameIconProvider;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setIconProvider(provider);
    dialog.setProxyModel(new NoHeaderPictures(&dialog));
}

void Prepare(QFileDialog& dialog, const FileDialogRequest& request, const char* defaultTitle)
{
    PrepareListing(dialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setWindowTitle(Q(request.title.empty() ? defaultTitle : request.title));
    QStringList filters;
    for (const auto& f : request.filters)
        filters << Q(Dialog_QtNameFilter(f));
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    dialog.setDirectory(Q(request.initDir.empty() ? QCoreApplication::applicationDirPath().toStdString()
                                                  : request.initDir));
    if (!request.fileName.empty())
        dialog.selectFile(Q(request.fileName));
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(Q(request.defaultExt));
}

// Qt's dialog opens the entries its list highlights before the names typed in its name box,
// and the highlight that follows the typing misses names (typed quickly, every second one).
// What the name box holds is what is opened or saved: a click in the list writes its
// choice there as well.
class NameBoxDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
        // With nothing highlighted Qt takes the name box, quoted names and all.
        if (name && list && list->selectionModel() && !name->text().isEmpty())
            list->selectionModel()->clearSelection();
        QFileDialog::accept();
    }
};

// The extension of a filter's first pattern ("jpg" of "*.jpg;*.jpeg"); empty for a pattern
// that names no single type ("*", "*.*").
QString PatternSuffix(const std::string& patterns)
{
    const QString first = Q(patterns).section(QLatin1Char(';'), 0, 0).trimmed();
    if (!first.startsWith(QLatin1String("*.")))
        return {};
    const QString suffix = first.mid(2);
    const bool plain = !suffix.isEmpty() && !suffix.contains(QLatin1Char('*')) && !suffix.contains(QLatin1Char('?')) &&
                       !suffix.contains(QLatin1Char('['));
    return plain ? suffix : QString();
}

// Qt makes a dialog's button icons anew each time, and keeps what it draws of an icon in
// its pixmap cache under that icon's own key for good: every closed dialog would leave its
// pixmaps there. Its buttons show the icons of the first dialog instead (by the button's
// name, or its text when it has none), so the cache holds one set. Called once the dialog
// has all its buttons.
void ShareButtonIcons(QWidget& dialog)
{
    // Never freed: icons must not outlive the application object.
    static auto* shared = new QHash<QString, QIcon>;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->icon().isNull())
            continue;
        const QString key = button->objectName().isEmpty() ? button->text() : button->objectName();
        auto it = shared->constFind(key);
        if (it == shared->constEnd())
            it = shared->insert(key, button->icon());
        button->setIcon(*it);
    }
}

// What Qt cached of the closed dialog's own pictures (the folder model's first icons, its
// header's) is never asked for again. Made before the dialog, so it ends after it.
struct DropClosedDialogPixmaps {
    ~DropClosedDialogPixmaps() { QPixmapCache::clear(); }
};

} // namespace

DialogBackend* SetDialogBackend(DialogBackend* backend)
{
    DialogBackend* old = g_backend;
    g_backend = backend;
    return old;
}

std::vector<std::string> Dialog_OpenFiles(const FileDialogRequest& request)
{
    Pointer_Cancel(); // the dialog would swallow the release of a press in progress
    ModalLoop modal;
    return g_backend ? g_backend->OpenFiles(request) : std::vector<std::string>{};
}

std::optional<std::string> Dialog_SaveFile(const FileDialogRequest& request)
{
    Pointer_Cancel(); // the dialog would swallow the release of a press in progress
    ModalLoop modal;
    return g_backend ? g_backend->SaveFile(request) : std::nullopt;
}

std::optional<std::string> Dialog_BrowseFolder(const std::string& prompt)
{
    Pointer_Cancel(); // the dialog would swallow the release of a press in progress
    ModalLoop modal;
    return g_backend ? g_backend->BrowseFolder(prompt) : std::nullopt;
}

std::optional<uint32_t> Dialog_ChooseColor(uint32_t initial)
{
    Pointer_Cancel(); // the dialog would swallow the release of a press in progress
    ModalLoop modal;
    return g_backend ? g_backend->ChooseColor(initial) : std::nullopt;
}

std::vector<std::pair<std::string, std::string>> Dialog_SplitFilter(const std::string& filter)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t pos = 0;
    while (pos <= filter.size()) {
        const size_t bar = filter.find('|', pos);
        if (bar == std::string::npos)
            break;
        size_t end = filter.find('|', bar + 1);
        if (end == std::string::npos)
            end = filter.size();
        pairs.emplace_back(filter.substr(pos, bar - pos), filter.substr(bar + 1, end - bar - 1));
        pos = end + 1;
    }
    return pairs;
}

std::string Dialog_QtNameFilter(const std::pair<std::string, std::string>& filter)
{
    QStringList patterns;
    for (const QString& p : Q(filter.second).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << (p.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : p.trimmed());
    return filter.first + " (" + patterns.join(QLatin1Char(' ')).toStdString() + ")";
}

std::vector<std::string> QtDialogBackend::OpenFiles(const FileDialogRequest& request)
{
    const DropClosedDialogPixmaps drop;
    NameBoxDialog dialog(QApplication::activeWindow());
    Prepare(dialog, request, "Открыть");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                       : request.fileMustExist ? QFileDialog::ExistingFile
                                               : QFileDialog::AnyFile);
    ShareButtonIcons(dialog);
    std::vector<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& f : dialog.selectedFiles())
            chosen.push_back(f.toStdString());
    return chosen;
}

std::optional<std::string> QtDialogBackend::SaveFile(const FileDialogRequest& request)
{
    const DropClosedDialogPixmaps drop;
    NameBoxDialog dialog(QApplication::activeWindow());
    Prepare(dialog, request, "Сохранить как");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    // A name typed without an extension takes the chosen type's, as the desktop's save dialogs give it.
    if (request.defaultExt.empty()) {
        // Qt names the chosen type by its description alone (the details are hidden).
        auto follow = [&dialog, &request](const QString& shown) {
            for (const auto& [description, patterns] : request.filters)
                if (Q(description) == shown || Q(Dialog_QtNameFilter({description, patterns})) == shown) {
                    dialog.setDefaultSuffix(PatternSuffix(patterns));
                    return;
                }
        };
        follow(dialog.selectedNameFilter());
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
    }
    ShareButtonIcons(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> QtDialogBackend::BrowseFolder(const std::string& prompt)
{
    const DropClosedDialogPixmaps drop;
    // The prompt stands above the folder view, as in the folder browser it replaces.
    QDialog frame(QApplication::activeWindow());
    frame.setWindowTitle(QStringLiteral("Обзор папок"));
    auto* layout = new QVBoxLayout(&frame);
    layout->addWidget(new QLabel(Q(prompt), &frame));
    auto* dialog = new QFileDialog(&frame);
    dialog->setWindowFlags(Qt::Widget);
    PrepareListing(*dialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setDirectory(QDir::homePath());
    layout->addWidget(dialog);
    QObject::connect(dialog, &QFileDialog::finished, &frame, &QDialog::done);
    ShareButtonIcons(frame);
    if (frame.exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().first().toStdString();
}

std::optional<uint32_t> QtDialogBackend::ChooseColor(uint32_t initial)
{
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    // As QColorDialog::getColor makes it, but with the icons shared before it is drawn.
    QColorDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Цвет"));
    dialog.setCurrentColor(ToQColor(initial));
    ShareButtonIcons(dialog);
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return FromQRgb(dialog.selectedColor().rgb());
}
