#!/usr/bin/python3
"""A task bar: a dock window along one edge of the X screen that reserves its strip
(_NET_WM_STRUT and _NET_WM_STRUT_PARTIAL), so that the window manager's work area is the screen
less the strip. It stays until it is ended.

    task_bar.py EDGE THICKNESS        EDGE: left, right, top or bottom
"""

import ctypes
import signal
import sys

EDGES = ("left", "right", "top", "bottom")
XA_ATOM = 4
XA_CARDINAL = 6
XA_WM_NORMAL_HINTS = 40
XA_WM_SIZE_HINTS = 41
US_POSITION_AND_SIZE = 1 | 2
PROP_MODE_REPLACE = 0


def main(edge, thickness):
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_void_p,
                                    ctypes.c_int]
    x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]

    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("task_bar.py: cannot open the X display")
    width, height = x11.XDisplayWidth(display, 0), x11.XDisplayHeight(display, 0)
    geometry = {"left": (0, 0, thickness, height), "right": (width - thickness, 0, thickness, height),
                "top": (0, 0, width, thickness), "bottom": (0, height - thickness, width, thickness)}
    window = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), *geometry[edge],
                                     0, 0, 0x3C3C3C)

    def atom(name):
        return x11.XInternAtom(display, name, False)

    def set_property(property_atom, kind, values):
        data = (ctypes.c_long * len(values))(*values)
        x11.XChangeProperty(display, window, property_atom, kind, 32, PROP_MODE_REPLACE, data,
                            len(values))

    # Its place is the user's, so that the window manager keeps it there.
    set_property(XA_WM_NORMAL_HINTS, XA_WM_SIZE_HINTS,
                 [US_POSITION_AND_SIZE, *geometry[edge]] + [0] * 13)

    # left, right, top, bottom, then the start and end of each strip along its edge.
    strut = [0] * 12
    side = EDGES.index(edge)
    strut[side] = thickness
    strut[4 + 2 * side + 1] = (height if edge in ("left", "right") else width) - 1
    set_property(atom(b"_NET_WM_WINDOW_TYPE"), XA_ATOM, [atom(b"_NET_WM_WINDOW_TYPE_DOCK")])
    set_property(atom(b"_NET_WM_STRUT"), XA_CARDINAL, strut[:4])
    set_property(atom(b"_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, strut)
    x11.XMapWindow(display, window)
    x11.XFlush(display)
    signal.pause()


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in EDGES or not sys.argv[2].isdigit():
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    main(sys.argv[1], int(sys.argv[2]))
