#include "time_left_label.h"

#include "window_style.h"

#include <QAccessible>
#include <QApplication>

TimeLeftLabel::TimeLeftLabel(QWidget* parent)
    : TextNamedLabel(parent) {
    // QLabel announces a new text as a name change only while it has no accessible name of
    // its own; a screen reader still reads the text as the name.
    setAccessibleName(QStringLiteral("Осталось"));
}

void TimeLeftLabel::SetTimeLeft(const QString& text, bool lastMinute) {
    if (this->text() != text) {
        setText(text);
        adjustSize();
        // QLabel raises none while it has an accessible name of its own (above).
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    // From the window's palette: this label's own holds the colour it was last given.
    const QPalette window =
        parentWidget() != nullptr ? parentWidget()->palette() : QApplication::palette(this);
    setPalette(WindowStyle::TimeLeftPalette(window, lastMinute));
}
