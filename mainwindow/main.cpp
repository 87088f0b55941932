#include <filesystem>
#include <string>

#include "mainwindow/frm_main.h"
#include "platform/fileio/save.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fonts.h"
#include "platform/ui/message_box.h"
#include "services/files.h"
#include "services/places.h"

int main(int argc, char** argv)
{
    // Before anything is written: the settings and associations are saved at start-up too.
    FileIO_IgnoreSizeLimitSignal();
    UI_ChooseQtPlatform();
    // While the application connects to the display.
    Fonts_LoadConfiguration();
    UI_Application app(argc, argv);
    Fonts_ConfigurationLoaded();
    UI_LoadQtTranslations();
    QtMessageSink messages;
    SetMessageSink(&messages);
    QtDialogBackend dialogs;
    SetDialogBackend(&dialogs);

    StartInfo start;
    start.programDir = GetPath(ProgramPath());
    // The whole argument text is one path (a name with blanks may come unquoted).
    for (int i = 1; i < argc; ++i)
        start.commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    std::error_code ec;
    start.workingDir = std::filesystem::current_path(ec).string();
    int rc = 0;
    {
        frmMain window(start);
        QObject::connect(&window, &frmMain::ShutDown, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        window.Form_Load();
        // Only the window's close ends the run, after its questions: a loop ended
        // otherwise (a session manager's quit) closes the window that way first.
        while (!window.Unloaded()) {
            rc = app.exec();
            if (!window.Unloaded())
                window.close();
        }
    }
    SetMessageSink(nullptr);
    SetDialogBackend(nullptr);
    return rc;
}
