#include <QApplication>
#include <QWidget>

#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/message_box.h"

int main(int argc, char** argv)
{
    UI_ChooseQtPlatform();
    QApplication app(argc, argv);
    QtMessageSink messages;
    SetMessageSink(&messages);
    QtDialogBackend dialogs;
    SetDialogBackend(&dialogs);
    QWidget window;
    window.setWindowTitle(QStringLiteral("QV Tarnwick 1.3.2 Final"));
    window.resize(800, 600);
    window.show();
    const int rc = app.exec();
    SetMessageSink(nullptr);
    SetDialogBackend(nullptr);
    return rc;
}
