#include "platform/ui/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <memory>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct Watch {
    int pipe[2] = {-1, -1};
    struct sigaction old[std::size(kSignals)] = {};
    bool installed[std::size(kSignals)] = {};
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void(int)> request;
    bool reading = false;
};

Watch g_watch;

void OnSignal(int signo)
{
    // Only what is safe in a handler: one byte into the pipe.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_watch.pipe[1], &byte, 1);
    errno = saved;
}

void ReadPipe()
{
    // One signal per activation: the rest activate the notifier again, also from the
    // loop of a question the first one's request opened, so a second signal that came
    // with the first is handled while that question waits. A request may end the watch.
    unsigned char signo = 0;
    if (::read(g_watch.pipe[0], &signo, 1) != 1)
        return;
    const bool outer = !std::exchange(g_watch.reading, true);
    if (auto request = g_watch.request)
        request(signo);
    if (outer)
        g_watch.reading = false;
}

} // namespace

void Termination_Watch(std::function<void(int signo)> request)
{
    g_watch.request = std::move(request);
    if (g_watch.notifier)
        return;
    if (::pipe2(g_watch.pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    g_watch.notifier = std::make_unique<QSocketNotifier>(g_watch.pipe[0], QSocketNotifier::Read);
    QObject::connect(g_watch.notifier.get(), &QSocketNotifier::activated, [] { ReadPipe(); });
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction now = {};
        if (::sigaction(kSignals[i], nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            continue;
        struct sigaction act = {};
        act.sa_handler = OnSignal;
        act.sa_flags = SA_RESTART;
        ::sigemptyset(&act.sa_mask);
        g_watch.installed[i] = ::sigaction(kSignals[i], &act, &g_watch.old[i]) == 0;
    }
}

void Termination_Unwatch()
{
    if (!g_watch.notifier)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        if (std::exchange(g_watch.installed[i], false))
            ::sigaction(kSignals[i], &g_watch.old[i], nullptr);
    g_watch.notifier->setEnabled(false);
    // Inside the notifier's own signal it may not go at once.
    if (g_watch.reading)
        g_watch.notifier.release()->deleteLater();
    else
        g_watch.notifier.reset();
    g_watch.request = nullptr;
    ::close(g_watch.pipe[0]);
    ::close(g_watch.pipe[1]);
    g_watch.pipe[0] = g_watch.pipe[1] = -1;
}

void Termination_CancelModals()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
}
