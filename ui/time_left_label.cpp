#include "time_left_label.h"

#include "window_style.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// Reads the label's current text as its name, whatever accessible name it carries.
class AccessibleTimeLeft : public QAccessibleWidget {
public:
    explicit AccessibleTimeLeft(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            return static_cast<QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* AccessibleTimeLeftFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TimeLeftLabel") && object != nullptr &&
        object->isWidgetType()) {
        return new AccessibleTimeLeft(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

TimeLeftLabel::TimeLeftLabel(QWidget* parent)
    : QLabel(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleTimeLeftFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // QLabel announces a new text as a name change only while it has no accessible name of
    // its own; the interface above reads the text itself.
    setAccessibleName(QStringLiteral("Осталось"));
    setTextFormat(Qt::PlainText);
}

void TimeLeftLabel::SetTimeLeft(const QString& text, bool lastMinute) {
    if (this->text() != text) {
        setText(text);
        adjustSize();
    }
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, lastMinute ? WindowStyle::Red : WindowStyle::Black);
    setPalette(colours);
}
