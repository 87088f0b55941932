/*
 * Brings up a private X desktop for the test process, then drives and inspects it. Start runs once
 * through a gtest environment, and its order matters: the X server first, then DISPLAY, the window
 * manager and the tray, and the Qt application last. What it learns is kept in one shared Desktop,
 * whose connection and root window the query functions use, so these need a start that succeeded.
 * Input goes out through xdotool, a separate process, and comes back as X events that reach the
 * widgets once Pump or WaitUntil handles them.
 */
#include "desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <xcb/xcb.h>

#include "platform/ui/input.h"
#include "platform/ui/timers.h"

namespace {

struct Desktop {
    bool ready = false;
    std::string why;
    // Order counts: the window manager is pushed first, and Desktop_HoldWindowManager signals the
    // front entry.
    std::vector<pid_t> clients; // the window manager and the notification area
    std::string home;           // theirs
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
};

Desktop& TheDesktop()
{
    static Desktop desktop;
    return desktop;
}

bool OnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        // At the last entry find gives npos, which min turns into the string's length. With
        // "/a:/b" the entries end at 2 and 5, then start becomes 6, past the size of 5, and the
        // loop ends.
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Starts a program that ends with this process (and may keep one inherited descriptor).
pid_t Spawn(const std::vector<std::string>& args, int keepFd = -1)
{
    // The pointers lead into the strings of args, which outlive the fork; the child execs from its
    // own copy of them.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // Close-on-exec is cleared after the fork, so only this child takes the descriptor through
        // exec, while the parent's flag stays set.
        if (keepFd >= 0)
            ::fcntl(keepFd, F_SETFD, 0);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // Returns without waiting for the program to come up, so callers that need it running must
    // poll for a sign of it.
    return pid;
}

xcb_atom_t Atom(const char* name)
{
    xcb_connection_t* c = TheDesktop().x;
    // The 0 for only-if-exists makes the server create a name it doesn't know yet, so waiting for
    // a property can begin before its owner has started.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::vector<uint32_t> Property(xcb_window_t w, xcb_atom_t name)
{
    xcb_connection_t* c = TheDesktop().x;
    std::vector<uint32_t> values;
    // Reads at most 64 values, as the length is counted in 32-bit units. A property that isn't set
    // comes back with format 0 and so gives an empty vector, the same as a failed request.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The value's length is in bytes: two values are 8 bytes, and 8 / 4 = 2.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// Polls without handling Qt events, unlike WaitUntil, since Start uses it before the application
// runs. The condition is tested before the clock, so it is tried at least once.
bool Within(int ms, const std::function<bool()>& condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool Start(Desktop& d)
{
    for (const char* program : {"Xvfb", "openbox", "trayer", "xdotool"})
        if (!OnPath(program)) {
            d.why = std::string(program) + " is not installed (scripts/packages.txt lists it)";
            return false;
        }
    // The server picks a free display itself and writes its number when it is ready.
    int ready[2];
    // Both ends are made close-on-exec, so that the programs started later don't inherit them;
    // Spawn lifts this for the server's write end.
    if (::pipe(ready) != 0) {
        d.why = "no pipe";
        return false;
    }
    ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(ready[1], F_SETFD, FD_CLOEXEC);
    Spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
          ready[1]);
    ::close(ready[1]);
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char ch;
    // The 20 seconds apply to each byte, not to the whole number. As our copy of the write end is
    // closed, a server that dies ends the read at once instead of using up the timeout. "99" and a
    // newline give display ":99".
    while (::poll(&p, 1, 20000) > 0 && ::read(ready[0], &ch, 1) == 1 && ch != '\n')
        number += ch;
    ::close(ready[0]);
    if (number.empty()) {
        d.why = "Xvfb did not start";
        return false;
    }
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // With no name given, xcb takes the display from DISPLAY, which therefore has to be set first.
    // The connection is separate from Qt's own.
    d.x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(d.x)) {
        d.why = "no connection to Xvfb";
        return false;
    }
    d.root = xcb_setup_roots_iterator(xcb_get_setup(d.x)).data->root;

    // The window manager and the notification area keep their files in a home of their own.
    char home[] = "/tmp/tarnwick-desktop-XXXXXX";
    if (::mkdtemp(home))
        d.home = home;
    // Copied into a string, because the setenv below may invalidate what getenv returned. The
    // clients take the temporary HOME when they are forked; ours is put back before either return
    // below.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", d.home.c_str(), 1);
    d.clients.push_back(Spawn({"openbox"}));
    // Managing once it says what it supports (the application reads that when it starts).
    const bool managed = Within(10000, [&] {
        return !Property(d.root, Atom("_NET_SUPPORTING_WM_CHECK")).empty() &&
               !Property(d.root, Atom("_NET_SUPPORTED")).empty();
    });
    d.clients.push_back(Spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "48",
                               "--height", "32", "--transparent", "false"}));
    const xcb_atom_t tray = Atom("_NET_SYSTEM_TRAY_S0");
    // A notification area announces itself by owning the selection named for its screen, here
    // screen 0, so an owner means that icons can dock.
    const bool area = Within(10000, [&] {
        xcb_get_selection_owner_reply_t* r =
            xcb_get_selection_owner_reply(d.x, xcb_get_selection_owner(d.x, tray), nullptr);
        const bool owned = r && r->owner != XCB_NONE;
        std::free(r);
        return owned;
    });
    ::setenv("HOME", oldHome.c_str(), 1);
    if (!managed || !area) {
        d.why = !managed ? "openbox did not start" : "trayer did not start";
        return false;
    }
    // Only now, as Qt reads DISPLAY and the platform name when the application is created.
    TestApp();
    Clock_SetManual(false);
    Pointer_SetManual(false);
    return true;
}

// A failed start fails no test here: it leaves ready false and the reason in why, which
// DesktopTest::SetUp turns into a skip.
class DesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Desktop& d = TheDesktop();
        d.ready = Start(d);
    }
    void TearDown() override
    {
        // The server itself ends with the process, after the application's last word to it.
        Desktop& d = TheDesktop();
        for (pid_t pid : d.clients)
            ::kill(pid, SIGTERM);
        // Waits for the clients to be gone before their home is removed, so that they can't write
        // into it meanwhile.
        for (pid_t pid : d.clients)
            ::waitpid(pid, nullptr, 0);
        if (!d.home.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(d.home, ec);
        }
    }
};

// Initialising this variable is what registers the environment, before main runs the tests. gtest
// owns the object and deletes it.
[[maybe_unused]] testing::Environment* const kDesktop = testing::AddGlobalTestEnvironment(new DesktopEnvironment);

xcb_window_t Id(QWidget* window) { return static_cast<xcb_window_t>(window->winId()); }

} // namespace

bool Desktop_Ready() { return TheDesktop().ready; }

const std::string& Desktop_Why() { return TheDesktop().why; }

void Desktop_HoldWindowManager(bool hold)
{
    if (!TheDesktop().clients.empty())
        ::kill(TheDesktop().clients.front(), hold ? SIGSTOP : SIGCONT);
}

// Blocks until xdotool exits and handles no Qt events meanwhile, so a widget's reaction shows only
// after a Pump or WaitUntil.
void Xdo(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = Spawn(all);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Each round pumps for 20 ms, so the events that make the condition true are handled between the
// tests of it, and a timeout can come slightly late.
bool WaitUntil(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        Pump(20);
    }
    return true;
}

XWindowState X_State(QWidget* window)
{
    XWindowState s;
    xcb_connection_t* c = TheDesktop().x;
    const xcb_window_t w = Id(window);
    if (xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr)) {
        // Viewable means that the window and all its ancestors are mapped, so a window inside an
        // unmapped frame doesn't count.
        s.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
    }
    const std::vector<uint32_t> state = Property(w, Atom("WM_STATE"));
    s.wmState = state.empty() ? 0 : static_cast<int>(state[0]);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    // The position in the geometry reply is relative to the parent, which may be the window
    // manager's frame, so the window's origin is translated to the root. A window at (1, 20) in a
    // frame at (229, 50) gives (230, 70). Without both replies the rectangle stays empty.
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, TheDesktop().root, 0, 0), nullptr);
    if (g && t)
        s.geometry = QRect(t->dst_x, t->dst_y, g->width, g->height);
    std::free(g);
    std::free(t);
    return s;
}

unsigned long X_ActiveWindow()
{
    const std::vector<uint32_t> active = Property(TheDesktop().root, Atom("_NET_ACTIVE_WINDOW"));
    return active.empty() ? 0 : active[0];
}

QRect X_TrayIconGeometry()
{
    // The icon is a window of ours that the notification area holds.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (std::strcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0 && w->isVisible()) {
            // Visible to Qt isn't enough: the icon counts once the server has it viewable, that
            // is, with the tray's own windows mapped too.
            const XWindowState s = X_State(w);
            if (s.viewable)
                return s.geometry;
        }
    return {};
}

frmMain& DesktopTest::StartShown(const std::string& commandLine)
{
    // This is the fixture's Start, as a member hides the function of that name above.
    Start(commandLine);
    f().SetActiveOverride(std::nullopt);
    // A timeout records a failure but doesn't stop the test, which still gets the window.
    EXPECT_TRUE(WaitUntil([this] { return ShownActive(&f()); })) << "the window manager shows the window";
    return f();
}

bool DesktopTest::ShownActive(QWidget* window)
{
    // The program has seen it too (what the user does next starts from there).
    const XWindowState s = X_State(window);
    // The server and Qt must agree, since either can lag behind the other after a change.
    return s.viewable && s.wmState == 1 && X_ActiveWindow() == Id(window) && window->isActiveWindow() &&
           !window->isMinimized();
}
