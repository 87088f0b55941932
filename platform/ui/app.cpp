/*
 * Prepares Qt around the creation of the application object: the platform plugin is chosen through
 * the environment before it, the translator is installed after it, and from then on events are
 * delivered through notify.
 */
#include "platform/ui/app.h"

#include <cstdlib>
#include <new>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "services/messages.h"

void UI_ChooseQtPlatform()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    // A value already set stays as it is; an empty one counts as unset.
    if ((!platform || !*platform) && display && *display)
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

void UI_LoadQtTranslations()
{
    // Installing takes no ownership, so the application object becomes the parent.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Without the translations installed Qt's texts stay English.
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

bool UI_Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        Msg_Error("Not enough memory.");
        return false;
    }
}
