// The display's floor: a plain Xlib window that is mapped and draws one string whenever it is
// exposed. Nothing a toolkit does at start-up happens here, so the start-up measurer can tell
// how much of a launch is only the X server and the process itself.
//
// The window has no background (like Qt's windows), so the first change to the screen is the
// client's own drawing, as it is for a Qt window.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("baseline-xlib: cannot open the display\n", stderr);
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);

    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.border_pixel = BlackPixel(display, screen);
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    const unsigned int width = 240;
    const unsigned int height = 40;
    const Window window =
        XCreateWindow(display, root, 0, 0, width, height, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);

    XStoreName(display, window, "baseline-xlib");
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);

    GC gc = XCreateGC(display, window, 0, nullptr);
    XMapWindow(display, window);

    static const char text[] = "Decimal division";
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            XSetForeground(display, gc, WhitePixel(display, screen));
            XFillRectangle(display, window, gc, 0, 0, width, height);
            XSetForeground(display, gc, BlackPixel(display, screen));
            XDrawString(display, window, gc, 10, 25, text, static_cast<int>(std::strlen(text)));
            XFlush(display);
        } else if (event.type == ClientMessage &&
                   static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
            break;
        }
    }

    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
