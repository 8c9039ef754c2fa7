#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where the window's frame goes: where it is asked to be, if the whole frame (with the window
// manager's decorations) fits into the screen's available area there; otherwise moved along
// each axis just so far that it does, and to the area's left or top edge along an axis on
// which the frame is larger than the area.
QPoint PlaceFrame(const QRect& frame, const QRect& available);

// Once the window is first drawn, when the window manager has framed it, moves it by
// PlaceFrame on the screen it is on.
void KeepFrameOnScreen(QWidget& window);
