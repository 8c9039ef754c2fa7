#include "text_named_label.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

#ifdef DDT_WEB
// Qt's layer on a web page makes a static text a read-only text box, and a paragraph a plain
// block of text (ui/web/web_accessibility.cpp).
constexpr QAccessible::Role LabelRole = QAccessible::Paragraph;
#else
constexpr QAccessible::Role LabelRole = QAccessible::StaticText;
#endif

// Reads the label's current text as its name, whatever accessible name it carries.
class AccessibleTextNamedLabel : public QAccessibleWidget {
public:
    explicit AccessibleTextNamedLabel(QWidget* widget)
        : QAccessibleWidget(widget, LabelRole) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            return static_cast<QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(kind);
    }
};

// Asked for each class from the most derived up, so it serves the subclasses too.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("TextNamedLabel") && object != nullptr &&
        object->isWidgetType()) {
        return new AccessibleTextNamedLabel(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

TextNamedLabel::TextNamedLabel(QWidget* parent)
    : QLabel(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
    setTextFormat(Qt::PlainText);
}
