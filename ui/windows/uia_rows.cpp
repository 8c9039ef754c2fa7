#include "windows/uia_rows.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

constexpr char LeftOutOfTree[] = "leftOutOfUiAutomationTree";

// Qt's UI Automation layer leaves out of its tree the elements that say they are invisible.
class LeftOutLabel : public QAccessibleWidget {
public:
    explicit LeftOutLabel(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            return static_cast<QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* LeftOutLabels(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && object != nullptr && object->isWidgetType() &&
        object->property(LeftOutOfTree).toBool()) {
        return new LeftOutLabel(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

void ReadRowThroughEntry(QLineEdit* entry, std::initializer_list<QLabel*> problemLabels) {
    static const bool installed = [] {
        QAccessible::installFactory(LeftOutLabels);
        return true;
    }();
    Q_UNUSED(installed);
    // Without a name of its own, Qt names an entry by the label whose buddy it is: the hidden
    // label that holds the problem, whatever the problem is at the time.
    entry->setAccessibleName(QString());
    for (QLabel* label : problemLabels) {
        label->setProperty(LeftOutOfTree, true);
        // With a screen reader listening, Qt has made the label's interface as it was created:
        // the next one comes from the factory above.
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
        if (made != nullptr && dynamic_cast<LeftOutLabel*>(made) == nullptr) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
    }
}
