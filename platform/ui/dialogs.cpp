#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include "platform/ui/colors.h"
#include "platform/ui/input.h"
#include "platform/ui/yield.h"

namespace {

DialogBackend* g_backend = nullptr;

QString Q(const std::string& s) { return QString::fromStdString(s); }

void Prepare(QFileDialog& dialog, const FileDialogRequest& request)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setWindowTitle(Q(request.title));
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
    QFileDialog dialog(QApplication::activeWindow());
    Prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                       : request.fileMustExist ? QFileDialog::ExistingFile
                                               : QFileDialog::AnyFile);
    std::vector<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& f : dialog.selectedFiles())
            chosen.push_back(f.toStdString());
    return chosen;
}

std::optional<std::string> QtDialogBackend::SaveFile(const FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow());
    Prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> QtDialogBackend::BrowseFolder(const std::string& prompt)
{
    // The prompt stands above the folder view, as in the folder browser it replaces.
    QDialog frame(QApplication::activeWindow());
    auto* layout = new QVBoxLayout(&frame);
    layout->addWidget(new QLabel(Q(prompt), &frame));
    auto* dialog = new QFileDialog(&frame);
    dialog->setWindowFlags(Qt::Widget);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setDirectory(QDir::homePath());
    layout->addWidget(dialog);
    QObject::connect(dialog, &QFileDialog::finished, &frame, &QDialog::done);
    if (frame.exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().first().toStdString();
}

std::optional<uint32_t> QtDialogBackend::ChooseColor(uint32_t initial)
{
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    const QColor c = QColorDialog::getColor(ToQColor(initial), QApplication::activeWindow());
    if (!c.isValid())
        return std::nullopt;
    return FromQRgb(c.rgb());
}
