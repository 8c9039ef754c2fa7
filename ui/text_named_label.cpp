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

#ifdef Q_OS_WIN
    // UI Automation's readers (NVDA, Narrator) would stop at an empty label in a review of the
    // window; Qt's layer leaves what says it is invisible out of its tree until it has a text.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (static_cast<QLabel*>(widget())->text().isEmpty()) {
            state.invisible = true;
        }
        return state;
    }
#endif
};

} // namespace

TextNamedLabel::TextNamedLabel(QWidget* parent)
    : QLabel(parent) {
    InstallAccessibleInterface<TextNamedLabel, AccessibleTextNamedLabel>();
    setTextFormat(Qt::PlainText);
}
