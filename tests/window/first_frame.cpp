// Starts a program on the X server of DISPLAY and prints the milliseconds from its start to its first
// painted frame, then ends it.
//
// The first painted frame: the first drawing of the program that reaches one of its own top-level windows on
// the server, seen through the DAMAGE extension. The same definition holds for any X program, whatever its
// toolkit, so a bare Qt window and the editor are measured alike. A top-level window is the program's when
// its _NET_WM_PID is the child's pid (the window manager's frames are not). The watcher must see a window made
// before it is drawn into, so on a busy machine it runs at a real-time priority where it may.
//
// Usage: first_frame [--keep MS] PROGRAM [ARGS...]
//   prints "first-frame-ms <ms>" and exits 0; exits 1 when no frame came within 30 s.
//   --keep MS: leave the program running MS milliseconds after the frame before ending it.

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

// The _NET_WM_PID of a window, 0 for none.
pid_t WindowPid(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmPid)
{
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = 0;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(r)));
    std::free(r);
    return pid;
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    long keepMs = 0;
    if (argc > 2 && std::strcmp(argv[1], "--keep") == 0) {
        keepMs = std::atol(argv[2]);
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: first_frame [--keep MS] PROGRAM [ARGS...]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "first_frame: no X server\n");
        return 2;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
        return 2;
    }
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_atom_t netWmPid = Atom(c, "_NET_WM_PID");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the selection is in place

    sched_param rt{};
    rt.sched_priority = 10;
    const bool realTime = sched_setscheduler(0, SCHED_FIFO, &rt) == 0;
    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        if (realTime) {
            sched_param normal{};
            sched_setscheduler(0, SCHED_OTHER, &normal);
        }
        execvp(argv[first], argv + first);
        std::perror("first_frame: exec");
        _exit(127);
    }

    // Every window made on the root gets a damage object; the window manager's frames are sorted out at the
    // first damage by their pid.
    std::map<xcb_window_t, xcb_damage_damage_t> watched;
    double frameAt = -1;
    while (frameAt < 0 && NowMs() - start < 30000) {
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            if (const int error = xcb_connection_has_error(c)) {
                std::fprintf(stderr, "first_frame: lost the X server (%d)\n", error);
                break;
            }
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&p, 1, 100);
            if (waitpid(child, nullptr, WNOHANG) == child) {
                std::fprintf(stderr, "first_frame: the program ended before its first frame\n");
                return 1;
            }
            continue;
        }
        const uint8_t type = e->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* cn = reinterpret_cast<xcb_create_notify_event_t*>(e);
            if (cn->parent == root && !watched.count(cn->window)) {
                const xcb_damage_damage_t d = xcb_generate_id(c);
                xcb_damage_create(c, d, cn->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                watched[cn->window] = d;
                xcb_flush(c);
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const double at = NowMs();
            const auto* dn = reinterpret_cast<xcb_damage_notify_event_t*>(e);
            if (WindowPid(c, dn->drawable, netWmPid) == child)
                frameAt = at;
            else
                xcb_damage_destroy(c, dn->damage);
            xcb_flush(c);
        }
        std::free(e);
    }
    if (frameAt >= 0) {
        std::printf("first-frame-ms %.2f\n", frameAt - start);
        std::fflush(stdout);
        if (keepMs > 0)
            usleep(static_cast<useconds_t>(keepMs) * 1000);
    } else {
        std::fprintf(stderr, "first_frame: no frame within 30 s\n");
    }
    // A program that takes SIGTERM as a request may not stop for it.
    kill(child, SIGTERM);
    for (int i = 0; i < 20 && waitpid(child, nullptr, WNOHANG) == 0; ++i)
        usleep(50000);
    if (waitpid(child, nullptr, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    xcb_disconnect(c);
    return frameAt >= 0 ? 0 : 1;
}
