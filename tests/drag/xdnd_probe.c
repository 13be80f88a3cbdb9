/* A minimal X11 drop target speaking the XDND protocol, and a pointer driven by
 * the XTest extension: the two outside ends of the drag-out test.
 *
 *   xdnd_probe target X Y W H   maps a window there that accepts text/uri-list,
 *                               prints "ready", then, after one drop, prints
 *                               "drop " and the data received on one line
 *                               (CR and LF written as \r and \n) and exits 0.
 *                               Gives up (SIGALRM) when nothing is dropped within 60 s.
 *   xdnd_probe drag X1 Y1 X2 Y2 presses the left button at X1,Y1, moves to X2,Y2
 *                               in small steps and releases it there.
 *   xdnd_probe window NAME      waits (up to 60 s) for a mapped top-level window
 *                               of that name and prints "X Y W H", its place
 *                               on the screen.
 *   xdnd_probe wm-atoms         interns the atoms a window manager would have
 *                               made, such as WM_PROTOCOLS. The framework
 *                               changes window properties named by them without
 *                               checking that they exist, which a bare X server
 *                               answers with BadAtom, ending the program. The
 *                               server must keep them: run Xvfb with -noreset.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static Display* display;
static Window window;

static Atom atom (const char* name) { return XInternAtom (display, name, False); }

static void sendToSource (Window source, Atom type, long l1, long l2, long l3, long l4)
{
    XEvent event;
    memset (&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = source;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) window;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent (display, source, False, NoEventMask, &event);
    XFlush (display);
}

/* Does the source offer text/uri-list? Up to three types come with XdndEnter, more in XdndTypeList. */
static int offersUriList (const XClientMessageEvent* enter, Atom uriList)
{
    if ((enter->data.l[1] & 1) == 0)
        return (Atom) enter->data.l[2] == uriList || (Atom) enter->data.l[3] == uriList || (Atom) enter->data.l[4] == uriList;

    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = NULL;
    int found = 0;

    if (XGetWindowProperty (display, (Window) enter->data.l[0], atom ("XdndTypeList"), 0, 1024, False, XA_ATOM,
                            &type, &format, &count, &remaining, &data) == Success && data != NULL)
    {
        for (unsigned long i = 0; i < count; ++i)
            found |= ((Atom*) data)[i] == uriList;
        XFree (data);
    }

    return found;
}

static void printEscaped (const unsigned char* data, unsigned long size)
{
    fputs ("drop ", stdout);
    for (unsigned long i = 0; i < size; ++i)
    {
        if (data[i] == '\r')      fputs ("\\r", stdout);
        else if (data[i] == '\n') fputs ("\\n", stdout);
        else if (data[i] == '\\') fputs ("\\\\", stdout);
        else                      putchar (data[i]);
    }
    putchar ('\n');
    fflush (stdout);
}

static int runTarget (int x, int y, int w, int h)
{
    const Atom uriList = atom ("text/uri-list");
    const Atom xdndEnter = atom ("XdndEnter"), xdndPosition = atom ("XdndPosition"), xdndDrop = atom ("XdndDrop");
    const Atom xdndStatus = atom ("XdndStatus"), xdndFinished = atom ("XdndFinished"), xdndLeave = atom ("XdndLeave");
    const Atom copy = atom ("XdndActionCopy"), received = atom ("QUILLFOLD_DROP");
    const long version = 5;

    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel (display, DefaultScreen (display));
    window = XCreateWindow (display, DefaultRootWindow (display), x, y, (unsigned) w, (unsigned) h, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XChangeProperty (display, window, atom ("XdndAware"), XA_ATOM, 32, PropModeReplace, (const unsigned char*) &version, 1);
    XSelectInput (display, window, StructureNotifyMask | PropertyChangeMask);
    XMapRaised (display, window);

    Window source = None;
    int accepts = 0;
    alarm (60);

    for (;;)
    {
        XEvent event;
        XNextEvent (display, &event);

        if (event.type == MapNotify)
        {
            puts ("ready");
            fflush (stdout);
        }
        else if (event.type == ClientMessage && event.xclient.message_type == xdndEnter)
        {
            source = (Window) event.xclient.data.l[0];
            accepts = offersUriList (&event.xclient, uriList);
            printf ("enter version %ld%s\n", (long) (event.xclient.data.l[1] >> 24), accepts ? " text/uri-list" : "");
            fflush (stdout);
        }
        else if (event.type == ClientMessage && event.xclient.message_type == xdndPosition)
        {
            source = (Window) event.xclient.data.l[0];
            sendToSource (source, xdndStatus, accepts ? 3 : 0, 0, 0, accepts ? (long) copy : None);
        }
        else if (event.type == ClientMessage && event.xclient.message_type == xdndLeave)
        {
            puts ("leave");
            fflush (stdout);
        }
        else if (event.type == ClientMessage && event.xclient.message_type == xdndDrop)
        {
            source = (Window) event.xclient.data.l[0];
            XConvertSelection (display, atom ("XdndSelection"), uriList, received, window, (Time) event.xclient.data.l[2]);
            XFlush (display);
        }
        else if (event.type == SelectionNotify)
        {
            int ok = 0;

            if (event.xselection.property != None)
            {
                Atom type;
                int format;
                unsigned long size, remaining;
                unsigned char* data = NULL;

                if (XGetWindowProperty (display, window, received, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                        &size, &remaining, &data) == Success && data != NULL)
                {
                    printEscaped (data, size);
                    XFree (data);
                    ok = 1;
                }
            }

            if (! ok)
            {
                puts ("drop refused");
                fflush (stdout);
            }

            sendToSource (source, xdndFinished, ok, ok ? (long) copy : None, 0, 0);
            return ok ? 0 : 1;
        }
    }
}

static void moveTo (int x, int y)
{
    XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
    XFlush (display);
    usleep (30 * 1000);
}

static int runDrag (int x1, int y1, int x2, int y2)
{
    int event, error, major, minor;
    if (! XTestQueryExtension (display, &event, &error, &major, &minor))
    {
        fputs ("xdnd_probe: the X server has no XTest extension\n", stderr);
        return 1;
    }

    const int steps = 40;
    moveTo (x1, y1);
    usleep (200 * 1000);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XFlush (display);
    usleep (200 * 1000);

    for (int i = 1; i <= steps; ++i)
        moveTo (x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);

    /* A few small moves over the target, so that its status has come back before the release. */
    for (int i = 0; i < 10; ++i)
        moveTo (x2 + (i % 2), y2);

    usleep (300 * 1000);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XFlush (display);
    usleep (200 * 1000);
    return 0;
}

static int findWindow (const char* name)
{
    for (int attempt = 0; attempt < 600; ++attempt)
    {
        Window root, parent, *children = NULL;
        unsigned int count = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
        {
            for (unsigned int i = 0; i < count; ++i)
            {
                XTextProperty windowName;
                XWindowAttributes attributes;

                /* The name may be a STRING or a UTF8_STRING; an ASCII name reads the same in both. */
                if (XGetWMName (display, children[i], &windowName) && windowName.value != NULL)
                {
                    const int matches = windowName.nitems == strlen (name)
                                     && memcmp (windowName.value, name, windowName.nitems) == 0;
                    XFree (windowName.value);

                    if (matches && XGetWindowAttributes (display, children[i], &attributes)
                        && attributes.map_state == IsViewable)
                    {
                        int x = 0, y = 0;
                        Window child;
                        XTranslateCoordinates (display, children[i], root, 0, 0, &x, &y, &child);
                        printf ("%d %d %d %d\n", x, y, attributes.width, attributes.height);
                        XFree (children);
                        return 0;
                    }
                }
            }

            XFree (children);
        }

        usleep (100 * 1000);
    }

    fprintf (stderr, "xdnd_probe: no window named %s\n", name);
    return 1;
}

static int internWindowManagerAtoms (void)
{
    static const char* const names[] = { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE",
                                         "WM_CHANGE_STATE", "_NET_WM_PING", "_NET_WM_WINDOW_TYPE",
                                         "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE" };

    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        atom (names[i]);

    XSync (display, False);
    return 0;
}

int main (int argc, char** argv)
{
    const int isAtoms = argc == 2 && strcmp (argv[1], "wm-atoms") == 0;
    const int isWindow = argc == 3 && strcmp (argv[1], "window") == 0;

    if (! isAtoms && ! isWindow && (argc != 6 || (strcmp (argv[1], "target") != 0 && strcmp (argv[1], "drag") != 0)))
    {
        fputs ("usage: xdnd_probe target X Y W H | drag X1 Y1 X2 Y2 | window NAME | wm-atoms\n", stderr);
        return 64;
    }

    display = XOpenDisplay (NULL);
    if (display == NULL)
    {
        fputs ("xdnd_probe: cannot open the display\n", stderr);
        return 1;
    }

    if (isAtoms || isWindow)
    {
        const int result = isAtoms ? internWindowManagerAtoms() : findWindow (argv[2]);
        XCloseDisplay (display);
        return result;
    }

    const int a = atoi (argv[2]), b = atoi (argv[3]), c = atoi (argv[4]), d = atoi (argv[5]);
    const int result = strcmp (argv[1], "target") == 0 ? runTarget (a, b, c, d) : runDrag (a, b, c, d);
    XCloseDisplay (display);
    return result;
}
