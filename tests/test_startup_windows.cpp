// What the child sees of a start, watched from outside on a private X server as a window manager
// would: which top-level windows the program maps, in which order, where and how large, that the
// title picture is drawn, that nothing else appears while the title window waits, that a second
// copy maps nothing and says "Das Programm läuft bereits!", and that closing the main window ends
// the program. Windows made only when the menu asks for them must not show here.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

// Xlib last: its macros (None, Status, Bool, ...) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct Mapped {
    std::string name;
    int x, y, width, height;
    int colours;   // distinct colours in the window a moment after it was mapped
    bool operator==(const Mapped& o) const
    {
        return name == o.name && x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

std::ostream& operator<<(std::ostream& out, const Mapped& m)
{
    return out << '"' << m.name << "\" " << m.x << ',' << m.y << ' ' << m.width << 'x' << m.height;
}

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// A private X server of 1024 x 768 for one test, and a connection to it that sees every top-level
// window being mapped.
class PrivateScreen {
public:
    PrivateScreen()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return;
        server.setProgram("/bin/sh");
        server.setArguments({"-c", "exec \"$0\" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>\"$1\"", xvfb,
                             folder.filePath("display")});
        server.start();
        QFile number(folder.filePath("display"));
        for (int i = 0; i < 200 && display.isEmpty(); ++i) {
            QThread::msleep(25);
            if (number.open(QIODevice::ReadOnly)) {
                const QByteArray text = number.readAll().trimmed();
                number.close();
                if (!text.isEmpty())
                    display = ":" + QString::fromLatin1(text);
            }
        }
        if (display.isEmpty())
            return;
        XSetErrorHandler(IgnoreXErrors);
        dpy = XOpenDisplay(display.toLatin1().constData());
        if (dpy) {
            XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
            XSync(dpy, False);
        }
    }
    ~PrivateScreen()
    {
        if (dpy)
            XCloseDisplay(dpy);
        server.terminate();
        server.waitForFinished(5000);
    }
    PrivateScreen(const PrivateScreen&) = delete;
    PrivateScreen& operator=(const PrivateScreen&) = delete;

    bool Up() const { return dpy != nullptr; }

    // Starts the program on this screen; its message boxes go to `messages`.
    std::unique_ptr<QProcess> Start(const QStringList& args, const QString& messages)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
        env.insert("XDG_RUNTIME_DIR", folder.path());
        env.insert("QD_MESSAGE_LOG", messages);
        env.remove("WAYLAND_DISPLAY");
#ifdef QD_SANITIZER_BUILD
        // The program file keeps its sanitizer options to itself (only its four functions are
        // exported), so the leak suppressions for the system's libraries are handed over here.
        env.insert("LSAN_OPTIONS", "suppressions=" QD_LSAN_SUPPRESSIONS_FILE ":print_suppressions=0");
#endif
        p->setProcessEnvironment(env);
        // What the program says on stderr (a sanitizer's report among it) goes into this test's output,
        // which ctest shows when the test fails.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QD_PROGRAM, args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // The top-level windows mapped from now on: waits until one named `last` has been mapped (at
    // most 30 seconds; not at all for an empty name) and then `quiet` more, so that a window
    // following it would be seen too.
    std::vector<Mapped> MappedUntil(const std::string& last, std::chrono::milliseconds quiet)
    {
        using Clock = std::chrono::steady_clock;
        std::vector<Mapped> seen;
        std::vector<Window> windows;
        bool lastSeen = last.empty();
        auto deadline = Clock::now() + (lastSeen ? std::chrono::milliseconds(quiet) : std::chrono::seconds(30));
        while (Clock::now() < deadline) {
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
                if (e.type != MapNotify || e.xmap.override_redirect || e.xmap.event != DefaultRootWindow(dpy))
                    continue;
                windows.push_back(e.xmap.window);
                seen.push_back(Describe(e.xmap.window));
                if (!lastSeen && seen.back().name == last) {
                    lastSeen = true;
                    deadline = Clock::now() + quiet;
                }
            }
            QThread::msleep(10);
        }
        // The colours once the windows had time to draw themselves.
        for (size_t i = 0; i < seen.size(); ++i)
            seen[i].colours = Colours(windows[i]);
        return seen;
    }

    // Asks the top-level window of that name to close, as its close box does.
    bool Close(const std::string& name)
    {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
            return false;
        bool sent = false;
        for (unsigned i = 0; i < n && !sent; ++i) {
            if (Describe(children[i]).name != name)
                continue;
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = children[i];
            e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
            e.xclient.data.l[1] = CurrentTime;
            sent = XSendEvent(dpy, children[i], False, NoEventMask, &e) != 0;
        }
        XFree(children);
        XSync(dpy, False);
        return sent;
    }

private:
    Mapped Describe(Window w)
    {
        Mapped m{"", 0, 0, 0, 0, 0};
        char* name = nullptr;
        if (XFetchName(dpy, w, &name) && name) {
            m.name = name;
            XFree(name);
        }
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, w, &a)) {
            m.x = a.x;
            m.y = a.y;
            m.width = a.width;
            m.height = a.height;
        }
        return m;
    }

    int Colours(Window w)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable)
            return 0;
        XImage* image = XGetImage(dpy, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!image)
            return 0;
        std::set<unsigned long> colours;
        for (int y = 0; y < a.height; y += 3)
            for (int x = 0; x < a.width; x += 3)
                colours.insert(XGetPixel(image, x, y));
        XDestroyImage(image);
        return int(colours.size());
    }

    QTemporaryDir folder;
    QProcess server;
    QString display;
    Display* dpy = nullptr;
};

QString ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(StartupWindows, TheChildSeesTheTitleWindowAloneOrOnItsBackgroundInTheirPlaces)
{
    const Mapped title{"Quindaro v1.0", 208, 174, 608, 420, 0};   // centred on 1024 x 768
    const Mapped background{"BackGround", 0, 0, 1024, 768, 0};
    const struct { QStringList args; std::vector<Mapped> windows; } cases[] = {
        {{}, {title}},
        {{"-bkg"}, {background, title}},
        {{"-bkg", "cfg=x.cfg"}, {background, title}},
        {{"cfg=x.cfg", "-bkg"}, {title}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.args.join(' ').toStdString());
        PrivateScreen screen;
        if (!screen.Up())
            GTEST_SKIP() << "no Xvfb to start the program on";
        QTemporaryDir dir;
        const QString messages = dir.filePath("messages.txt");
        auto first = screen.Start(k.args, messages);
        const std::vector<Mapped> mapped = screen.MappedUntil("Quindaro v1.0", std::chrono::milliseconds(1500));
        EXPECT_EQ(mapped, k.windows);
        for (const Mapped& m : mapped)
            if (m.name == title.name)
                EXPECT_GT(m.colours, 200) << "the title picture is drawn";

        // A second copy maps nothing, says why and ends with 0; the first goes on.
        auto second = screen.Start(k.args, messages);
        ASSERT_TRUE(second->waitForFinished(20000));
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_EQ(ReadAll(messages), QString::fromUtf8("qd|Das Programm läuft bereits!\n"));
        EXPECT_TRUE(screen.MappedUntil("", std::chrono::milliseconds(300)).empty());
        EXPECT_EQ(first->state(), QProcess::Running);

        // Closing the title window ends the program, in both modes.
        ASSERT_TRUE(screen.Close("Quindaro v1.0"));
        ASSERT_TRUE(first->waitForFinished(20000)) << "closing the title window ends the program";
        EXPECT_EQ(first->exitCode(), 0);
    }
}
