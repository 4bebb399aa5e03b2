// How long a program's window thread goes without answering, seen from outside: every 50 ms it
// sends the program's window a _NET_WM_PING, which the toolkit answers from the window's event
// loop, and it times each answer. Prints the longest wait for an answer (and the pings never
// answered, with the time the oldest of them has waited), so a freeze shows whatever stops the
// loop: a read waiting on the disk, a long computation, a modal loop that takes no events is
// not one (it answers).
//
//     bench_window_gaps <pid> <seconds> [--actions]
//
// The window is the first viewable top-level window whose _NET_WM_PID is `pid` and which takes
// pings; it is waited for up to 20 s. When it goes (the program closed it), another window of
// the program takes its place if one shows within 5 s; else the pings end there, and what was
// measured until then is printed.
//
// With --actions the waits are told per action, for a script that drives the program. It writes
// one command a line on standard input:
//     begin NAME             the pings sent from now on belong to the action NAME
//     settle QUIET LIMIT [SLOW]
//                            answers "settled MS" on standard output once no ping has waited
//                            more than SLOW ms (default 100) for QUIET ms (MS: how long that
//                            took), or "unsettled MS" after LIMIT ms, or "gone MS" when no
//                            window is left
//     end                    (or the end of the input) ends the pings
// A ping's wait counts for the action during which it was sent, however late it is answered, so
// a freeze is told against the action that caused it. At the end one line per action:
//     action <TAB> NAME <TAB> longest-wait-ms <TAB> pings <TAB> unanswered <TAB> oldest-unanswered-ms
//            <TAB> lost (sent to a window that went before it answered)
// then the line for the whole run. Every wait is bounded: the program never hangs on its input.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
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

// The window pinged went (the program closed it or quit). Windows that go while the tree is
// searched raise the same error and are no answer to that.
Window gTarget = 0;
bool gWindowGone = false;
int NoteError(Display*, XErrorEvent* e)
{
    if (e->error_code == BadWindow && e->resourceid == gTarget) gWindowGone = true;
    return 0;
}

bool ProcessThere(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

struct Action {
    std::string name;
    double longest = 0;
    long pings = 0;
    long answered = 0;
    long lost = 0;   // sent to a window that went before it answered
};

struct Ping {
    Clock::time_point sent;
    size_t action;
};

// The commands on standard input, read without waiting.
class Commands {
public:
    // Appends the whole lines that came; False once the input ended and all was taken.
    bool Read(std::vector<std::string>& lines)
    {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(0, buf, sizeof buf);
            if (n > 0) {
                pending_.append(buf, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) ended_ = true;
            break;
        }
        for (size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
            lines.push_back(pending_.substr(0, nl));
            pending_.erase(0, nl + 1);
        }
        if (ended_ && !pending_.empty()) lines.push_back(std::exchange(pending_, {}));
        return !ended_;
    }
    bool Ended() const { return ended_; }

private:
    std::string pending_;
    bool ended_ = false;
};

void Reply(const char* word, double ms)
{
    std::printf("%s %.0f\n", word, ms);
    std::fflush(stdout);
}

}   // namespace

int main(int argc, char** argv)
{
    const bool actions = argc == 4 && std::strcmp(argv[3], "--actions") == 0;
    if (argc != 3 && !actions) {
        std::fprintf(stderr, "usage: %s <pid> <seconds> [--actions]\n", argv[0]);
        return 2;
    }
    const long pid = std::atol(argv[1]);
    const double seconds = std::atof(argv[2]);
    ::signal(SIGPIPE, SIG_IGN);
    if (actions) ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    XSetErrorHandler(NoteError);

    for (auto until = Clock::now() + std::chrono::seconds(20); !gTarget && Clock::now() < until;) {
        gTarget = Find(d, root, pid, pidAtom, ping);
        if (!gTarget) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!gTarget) {
        std::fprintf(stderr, "no window of process %ld takes pings\n", pid);
        return 1;
    }
    // The answer goes to the root window for its structure listeners.
    XSelectInput(d, root, StructureNotifyMask);

    double slowMs = 100;   // a wait longer than this breaks a settle's quiet
    std::vector<Action> done{Action{"(before the first action)"}};
    std::map<long, Ping> sent;
    double longest = 0;
    long next = 1, answered = 0, lost = 0;
    bool windowWent = false;   // a window went and none was left to take its place
    Commands commands;
    bool settling = false;
    double quietMs = 0;
    Clock::time_point settleStart{}, settleLimit{}, lastSlow{};
    Clock::time_point goneSince{};

    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Clock::time_point nextPing = start;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= end) break;
        if (gWindowGone) {
            // Its pings will not be answered: they count as lost, not as waits.
            if (goneSince == Clock::time_point{}) {
                goneSince = now;
                for (const auto& [id, p] : sent) ++done[p.action].lost;
                lost += static_cast<long>(sent.size());
                sent.clear();
            }
            const Window other = ProcessThere(pid) ? Find(d, root, pid, pidAtom, ping) : 0;
            if (other) {
                gTarget = other;
                gWindowGone = false;
                goneSince = {};
                nextPing = now;
            } else if (now - goneSince > std::chrono::seconds(5) || !ProcessThere(pid)) {
                windowWent = true;
            }
        }
        if (!gWindowGone && now >= nextPing) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = gTarget;
            e.xclient.message_type = protocols;
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(ping);
            e.xclient.data.l[1] = next;
            e.xclient.data.l[2] = static_cast<long>(gTarget);
            XSendEvent(d, gTarget, False, NoEventMask, &e);
            XFlush(d);
            sent[next++] = Ping{now, done.size() - 1};
            ++done.back().pings;
            nextPing += std::chrono::milliseconds(50);
            if (nextPing < now) nextPing = now;
        }
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != ClientMessage || static_cast<Atom>(e.xclient.data.l[0]) != ping) continue;
            const auto it = sent.find(e.xclient.data.l[1]);
            if (it == sent.end()) continue;
            const Clock::time_point at = Clock::now();
            const double waited = Ms(at - it->second.sent);
            Action& a = done[it->second.action];
            longest = std::max(longest, waited);
            a.longest = std::max(a.longest, waited);
            ++a.answered;
            ++answered;
            if (waited > slowMs) lastSlow = at;
            sent.erase(it);
        }

        if (actions && !commands.Ended()) {
            std::vector<std::string> lines;
            commands.Read(lines);
            bool ended = false;
            for (const std::string& line : lines) {
                if (line.rfind("begin ", 0) == 0) {
                    done.push_back(Action{line.substr(6)});
                } else if (line.rfind("settle ", 0) == 0) {
                    double limitMs = 0, slow = 100;
                    if (std::sscanf(line.c_str() + 7, "%lf %lf %lf", &quietMs, &limitMs, &slow) < 2) continue;
                    slowMs = slow;
                    settling = true;
                    settleStart = Clock::now();
                    settleLimit = settleStart + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double, std::milli>(limitMs));
                } else if (line == "end") {
                    ended = true;
                }
            }
            if (ended) break;
        }
        if (actions && commands.Ended()) break;
        if (settling) {
            const Clock::time_point at = Clock::now();
            if (!sent.empty() && Ms(at - sent.begin()->second.sent) > slowMs) lastSlow = at;
            const Clock::time_point quietFrom = std::max(settleStart, lastSlow);
            if (windowWent) {
                Reply("gone", Ms(at - settleStart));
                settling = false;
            } else if (Ms(at - quietFrom) >= quietMs) {
                Reply("settled", Ms(at - settleStart));
                settling = false;
            } else if (at >= settleLimit) {
                Reply("unsettled", Ms(at - settleStart));
                settling = false;
            }
        }
        if (windowWent && !actions) break;

        pollfd p[2] = {{ConnectionNumber(d), POLLIN, 0}, {0, POLLIN, 0}};
        const nfds_t count = actions && !commands.Ended() ? 2 : 1;
        double wait = gWindowGone ? 200 : Ms(nextPing - Clock::now());
        if (settling) wait = std::min(wait, 20.0);
        ::poll(p, count, wait > 0 ? static_cast<int>(wait) + 1 : 0);
    }

    const Clock::time_point stop = Clock::now();
    std::vector<long> unanswered(done.size(), 0);
    std::vector<double> oldest(done.size(), 0);
    for (const auto& [id, p] : sent) {
        ++unanswered[p.action];
        oldest[p.action] = std::max(oldest[p.action], Ms(stop - p.sent));
    }
    if (actions)
        for (size_t i = 0; i < done.size(); ++i) {
            if (i == 0 && done[i].pings == 0) continue;
            std::printf("action\t%s\t%.0f\t%ld\t%ld\t%.0f\t%ld\n", done[i].name.c_str(), done[i].longest, done[i].pings,
                        unanswered[i], oldest[i], done[i].lost);
        }
    double oldestAll = 0;
    if (!sent.empty()) oldestAll = Ms(stop - sent.begin()->second.sent);
    std::printf("pings %ld answered %ld longest-wait-ms %.0f unanswered %zu oldest-unanswered-ms %.0f%s%s\n", next - 1,
                answered, longest, sent.size(), oldestAll, lost ? " (pings to a window that went are not counted)" : "",
                windowWent ? " (the window went before the end)" : "");
    std::fflush(stdout);
    XCloseDisplay(d);
    return 0;
}
