#pragma once

#include <QGroupBox>

// The problems panel: a group box whose frame shows whole at every display scale.
//
// The Windows style draws a themed frame straight into the window in device pixels, rounding
// the frame's top and its height each to whole pixels. At fractional scales (125 % and others)
// the two roundings can put the bottom line one device pixel below the panel, where the panel's
// own clip cuts it away; the panel then moves its frame's bottom up by as many logical pixels
// as it takes (one at most) to keep that line inside.
class ProblemsPanel : public QGroupBox {
    Q_OBJECT

public:
    ProblemsPanel(const QString& title, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

namespace PanelFrame {

// The device pixel after a span `length` logical pixels long from `start` (in rows or
// columns): where Qt places a widget and where the style draws a frame, the span's start and
// its length are each rounded to whole device pixels.
int DeviceEnd(int start, int length, double scale);

// The logical pixels to take off the bottom of a frame `frameTop` and `frameHeight` inside a
// panel at `panelTop` of the window and `panelHeight` high, so that at `scale` the style's
// rounding ends the frame within the panel's device rows.
int BottomTrim(int panelTop, int panelHeight, int frameTop, int frameHeight, double scale);

} // namespace PanelFrame
