/*
 * Paints the group box from a style option whose rectangle is shortened by what BottomTrim()
 * finds, using the same rounding for the panel and for its frame.
 */
#include "problems_panel.h"

#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <cmath>

namespace PanelFrame {

namespace {
int Round(double value) {
    return static_cast<int>(std::lround(value));
}
} // namespace

int DeviceEnd(int start, int length, double scale) {
    return Round(start * scale) + Round(length * scale);
}

int BottomTrim(int panelTop, int panelHeight, int frameTop, int frameHeight, double scale) {
    const int limit = DeviceEnd(panelTop, panelHeight, scale);
    int trim = 0;
    // At scale 1.25 a panel at 168, 273 high, ends at 210 + 341 = 551; a frame 10 below its top,
    // 263 high, ends at 223 + 329 = 552, and one row less gives 223 + 328 = 551, so the trim is 1.
    while (trim < frameHeight &&
           DeviceEnd(panelTop + frameTop, frameHeight - trim, scale) > limit) {
        ++trim;
    }
    return trim;
}

} // namespace PanelFrame

ProblemsPanel::ProblemsPanel(const QString& title, QWidget* parent)
    : QGroupBox(title, parent) {}

// As QGroupBox paints itself, with the frame's bottom kept inside the panel's device pixels.
void ProblemsPanel::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect frame =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
    // The top is taken in window coordinates, because the rounding depends on where the panel lies
    // in the window.
    option.rect.setBottom(option.rect.bottom() -
                          PanelFrame::BottomTrim(mapTo(window(), QPoint()).y(), height(),
                                                 frame.top(), frame.height(), devicePixelRatio()));
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}
