#include "services/ui/tray_icon.h"

#include <memory>

#include <QCoreApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

#include "platform/ui/form.h"

namespace {

class QtTray : public TrayBackend {
public:
    bool Available() override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    bool Show(const QIcon& icon, const std::string& tip, std::function<void()> activated) override
    {
        if (!icon_) {
            icon_ = std::make_unique<QSystemTrayIcon>();
            // Queued: the handler removes the icon, which must not go inside its own event.
            QObject::connect(
                icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // The left and the right button restore; the middle one and a double
                    // click's second press do nothing.
                    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context)
                        return;
                    // Copied: the handler removes the icon, which drops the stored one.
                    if (auto run = activated_)
                        run();
                },
                Qt::QueuedConnection);
        }
        activated_ = std::move(activated);
        icon_->setIcon(icon);
        icon_->setToolTip(QString::fromStdString(tip));
        icon_->show();
        return icon_->isVisible();
    }
    void Hide() override
    {
        activated_ = nullptr;
        if (icon_)
            icon_->hide();
    }

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::function<void()> activated_;
};

TrayBackend* g_backend = nullptr;
bool g_shown = false;

TrayBackend& Backend()
{
    static QtTray* qt = new QtTray; // lives to the end of the run
    return g_backend ? *g_backend : *qt;
}

} // namespace

void SetTrayBackend(TrayBackend* backend)
{
    g_backend = backend;
    g_shown = false;
}

bool TrayIcon_Add(QWidget* window, const std::string& tip, const QIcon& icon, std::function<void()> restore)
{
    if (!window || !Backend().Available())
        return false;
    static bool atExit = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { TrayIcon_Remove(); });
        return true;
    }();
    (void)atExit;
    g_shown = Backend().Show(icon, tip, std::move(restore));
    if (!g_shown)
        Backend().Hide();
    return g_shown;
}

bool TrayIcon_Remove()
{
    const bool was = g_shown;
    g_shown = false;
    Backend().Hide();
    return was;
}

bool TrayIcon_HideWindow(QWidget* window, const std::string& tip, const QIcon& icon, std::function<void()> redraw)
{
    if (!window)
        return false;
    QPointer<QWidget> target = window;
    const QRect geometry = window->geometry();
    auto restore = [target, geometry, redraw = std::move(redraw)] {
        TrayIcon_Remove();
        if (!target)
            return;
        // Mapped again without a position of its own, the window would be placed anew by the
        // window manager: set on its window, the place it had goes with the map.
        if (QWindow* handle = target->windowHandle())
            handle->setGeometry(geometry);
        Window_ShowNormal(target);
        if (redraw)
            redraw();
    };
    if (TrayIcon_Add(window, tip, icon, std::move(restore))) {
        window->hide();
        return true;
    }
    window->showMinimized();
    return false;
}
