/*
 * xmenutime - time how long a program takes to show a window after a key press, as a user sees it.
 *
 * Starts PROGRAM, waits until a top-level window whose name contains FIRST is mapped and has been
 * drawn, lets it settle, gives it the input focus and types KEYS through the XTEST extension (no
 * xdotool in between, which would add its own latency). Then it waits for a top-level window whose
 * name contains SECOND to be mapped and drawn, and prints
 *
 *   open-ms=M map-ms=P paint-ms=D
 *
 * all measured from the moment the last key was pressed (CLOCK_MONOTONIC): map-ms to the MapNotify
 * of the second window, paint-ms to its first drawing (DAMAGE), open-ms to the end of its drawing
 * (the last drawing burst before QUIET ms without any). The program is then ended by its process id.
 *
 * usage: xmenutime [-t TIMEOUT_S] [-q QUIET_MS] FIRST SECOND KEYS -- PROGRAM [ARGS...]
 *   KEYS  a comma-separated list of key presses, each a keysym name with optional "alt+" before it,
 *         e.g. "alt+o,p" (Alt+O, then P)
 * Exit status: 0 ok, 2 timeout, 3 program ended early, 1 other error.
 * build: cc -O2 -o xmenutime xmenutime.c -lX11 -lXtst -lXdamage
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int ignore_errors(Display *d, XErrorEvent *e) { (void)d; (void)e; return 0; }

/* Whether the window's name contains `part`. */
static int named(Display *dpy, Window w, const char *part)
{
    char *name = NULL;
    int found = 0;
    if (XFetchName(dpy, w, &name) && name) {
        found = strstr(name, part) != NULL;
        XFree(name);
    }
    return found;
}

struct watch {
    Window w;
    Damage damage;
    double mapped, first_paint, last_paint;
};

/* Waits for events until `deadline` or until `done` says so; tracks the window named `part`. */
static int wait_window(Display *dpy, int damage_ev, const char *part, struct watch *wt, double deadline,
                       double quiet, pid_t child)
{
    Window root = DefaultRootWindow(dpy);
    for (;;) {
        double t = now_ms();
        if (wt->first_paint >= 0 && t - wt->last_paint >= quiet)
            return 0;
        if (t >= deadline)
            return 2;
        if (waitpid(child, NULL, WNOHANG) == child)
            return 3;
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            double at = now_ms();
            if (e.type == MapNotify && e.xmap.event == root && !wt->w && !e.xmap.override_redirect
                && named(dpy, e.xmap.window, part)) {
                wt->w = e.xmap.window;
                wt->mapped = at;
                wt->damage = XDamageCreate(dpy, wt->w, XDamageReportNonEmpty);
            } else if (e.type == damage_ev + XDamageNotify) {
                XDamageNotifyEvent *de = (XDamageNotifyEvent *)&e;
                if (wt->w && de->drawable == wt->w) {
                    if (wt->first_paint < 0)
                        wt->first_paint = at;
                    wt->last_paint = at;
                    XDamageSubtract(dpy, de->damage, None, None);
                }
            }
        }
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 5);
    }
}

/* Types the keys; returns the moment the last one went out. */
static double press(Display *dpy, const char *keys)
{
    double last = now_ms();
    char *copy = strdup(keys), *save = NULL;
    KeyCode alt = XKeysymToKeycode(dpy, XK_Alt_L);
    for (char *k = strtok_r(copy, ",", &save); k; k = strtok_r(NULL, ",", &save)) {
        int with_alt = strncmp(k, "alt+", 4) == 0;
        KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(with_alt ? k + 4 : k));
        if (with_alt)
            XTestFakeKeyEvent(dpy, alt, True, 0);
        XTestFakeKeyEvent(dpy, code, True, 0);
        XTestFakeKeyEvent(dpy, code, False, 0);
        if (with_alt)
            XTestFakeKeyEvent(dpy, alt, False, 0);
        XSync(dpy, False);
        last = now_ms();
        if (save && *save)
            usleep(400 * 1000);   /* a menu opens before the next key, also on a busy machine */
    }
    free(copy);
    return last;
}

int main(int argc, char **argv)
{
    double timeout = 60, quiet = 300;
    int o;
    while ((o = getopt(argc, argv, "+t:q:")) != -1) {
        if (o == 't') timeout = atof(optarg);
        else if (o == 'q') quiet = atof(optarg);
        else return 1;
    }
    if (argc - optind < 4 || strcmp(argv[optind + 3], "--") != 0) {
        fprintf(stderr, "usage: xmenutime [-t TIMEOUT_S] [-q QUIET_MS] FIRST SECOND KEYS -- PROGRAM [ARGS...]\n");
        return 1;
    }
    const char *first = argv[optind], *second = argv[optind + 1], *keys = argv[optind + 2];
    char **program = argv + optind + 4;
    if (!*program)
        return 1;

    Display *dpy = NULL;
    for (int i = 0; i < 50 && !(dpy = XOpenDisplay(NULL)); ++i)   /* a busy server may refuse at first */
        usleep(100 * 1000);
    int ev, err, damage_ev, damage_err, major, minor;
    if (!dpy || !XTestQueryExtension(dpy, &ev, &err, &major, &minor)
        || !XDamageQueryExtension(dpy, &damage_ev, &damage_err)) {
        fprintf(stderr, "xmenutime: no X server with XTEST and DAMAGE\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);

    pid_t child = fork();
    if (child == 0) {
        execvp(program[0], program);
        _exit(127);
    }
    int rc;
    struct watch title = {0, 0, -1, -1, -1}, shown = {0, 0, -1, -1, -1};
    rc = wait_window(dpy, damage_ev, first, &title, now_ms() + timeout * 1e3, quiet, child);
    if (rc == 0) {
        /* The pointer into the window and the focus on it, as after a click. */
        XWindowAttributes a;
        XGetWindowAttributes(dpy, title.w, &a);
        XTestFakeMotionEvent(dpy, -1, a.x + a.width / 2, a.y + a.height / 2, 0);
        XSetInputFocus(dpy, title.w, RevertToParent, CurrentTime);
        XSync(dpy, False);
        usleep(200 * 1000);
        double pressed = press(dpy, keys);
        rc = wait_window(dpy, damage_ev, second, &shown, now_ms() + timeout * 1e3, quiet, child);
        if (rc == 0)
            printf("open-ms=%.1f map-ms=%.1f paint-ms=%.1f\n", shown.last_paint - pressed, shown.mapped - pressed,
                   shown.first_paint - pressed);
    }
    if (rc != 3) {
        int ended = 0;
        kill(child, SIGTERM);
        for (int i = 0; i < 300 && !(ended = waitpid(child, NULL, WNOHANG) == child); ++i)
            usleep(10 * 1000);
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, NULL, 0);
        }
    }
    if (rc == 2)
        fprintf(stderr, "xmenutime: timeout\n");
    if (rc == 3)
        fprintf(stderr, "xmenutime: the program ended\n");
    return rc;
}
