// How long a program's window thread goes without answering, seen from outside: every 50 ms it
// sends the program's window a _NET_WM_PING, which the toolkit answers from the window's event
// loop, and it times each answer. Prints the longest wait for an answer (and the pings never
// answered, with the time the oldest of them has waited), so a freeze shows whatever stops the
// loop: a read waiting on the disk, a long computation, a modal loop that takes no events is
// not one (it answers).
//
//     bench_window_gaps <pid> <seconds>
//
// The window is the first viewable top-level window whose _NET_WM_PID is `pid` and which takes
// pings; it is waited for up to 20 s.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool TakesPings(Display* d, Window w, Atom ping)
{
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(d, w, &protocols, &count)) return false;
    bool found = false;
    for (int i = 0; i < count; ++i) found = found || protocols[i] == ping;
    XFree(protocols);
    return found;
}

long PidOf(Display* d, Window w, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data && n == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// Searches the tree below `w` (a window manager may have framed the program's window).
Window Find(Display* d, Window w, long pid, Atom pidAtom, Atom ping)
{
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && PidOf(d, w, pidAtom) == pid &&
        TakesPings(d, w, ping))
        return w;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) found = Find(d, children[i], pid, pidAtom, ping);
    if (children) XFree(children);
    return found;
}

// The window pinged went (the program closed it or quit): the pings end there, and what was
// measured until then is printed.
bool gWindowGone = false;
int NoteError(Display*, XErrorEvent* e)
{
    if (e->error_code == BadWindow) gWindowGone = true;
    return 0;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <pid> <seconds>\n", argv[0]);
        return 2;
    }
    const long pid = std::atol(argv[1]);
    const double seconds = std::atof(argv[2]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);

    Window target = 0;
    for (auto until = Clock::now() + std::chrono::seconds(20); !target && Clock::now() < until;) {
        target = Find(d, root, pid, pidAtom, ping);
        if (!target) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!target) {
        std::fprintf(stderr, "no window of process %ld takes pings\n", pid);
        return 1;
    }
    // The answer goes to the root window for its structure listeners.
    XSelectInput(d, root, StructureNotifyMask);
    XSetErrorHandler(NoteError);

    std::map<long, Clock::time_point> sent;
    double longest = 0;
    long next = 1, answered = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Clock::time_point nextPing = start;
    while (Clock::now() < end && !gWindowGone) {
        const Clock::time_point now = Clock::now();
        if (now >= nextPing) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = target;
            e.xclient.message_type = protocols;
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(ping);
            e.xclient.data.l[1] = next;
            e.xclient.data.l[2] = static_cast<long>(target);
            XSendEvent(d, target, False, NoEventMask, &e);
            XFlush(d);
            sent[next++] = now;
            nextPing += std::chrono::milliseconds(50);
        }
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != ClientMessage || static_cast<Atom>(e.xclient.data.l[0]) != ping) continue;
            const auto it = sent.find(e.xclient.data.l[1]);
            if (it == sent.end()) continue;
            const double waited = Ms(Clock::now() - it->second);
            if (waited > longest) longest = waited;
            ++answered;
            sent.erase(it);
        }
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        const double untilPing = Ms(nextPing - Clock::now());
        ::poll(&p, 1, untilPing > 0 ? static_cast<int>(untilPing) + 1 : 0);
    }
    double oldest = 0;
    if (!sent.empty()) oldest = Ms(Clock::now() - sent.begin()->second);
    std::printf("pings %ld answered %ld longest-wait-ms %.0f unanswered %zu oldest-unanswered-ms %.0f%s\n", next - 1,
                answered, longest, sent.size(), oldest, gWindowGone ? " (the window went before the end)" : "");
    XCloseDisplay(d);
    return 0;
}
