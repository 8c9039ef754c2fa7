/*
 * Gives a label an accessible interface that answers a request for its name with the text it holds
 * at that moment. The name is read on each query, so no copy has to be kept in step.
 */
#include "text_named_label.h"

#include "accessible_factory.h"

#include <QAccessibleWidget>

namespace {

constexpr QAccessible::Role LabelRole = QAccessible::StaticText;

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

} // namespace

TextNamedLabel::TextNamedLabel(QWidget* parent)
    : QLabel(parent) {
    InstallAccessibleInterface<TextNamedLabel, AccessibleTextNamedLabel>();
    // Plain text keeps markup characters literal, so the name read out matches what is drawn.
    setTextFormat(Qt::PlainText);
}
