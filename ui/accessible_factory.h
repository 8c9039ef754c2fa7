#pragma once

#include <QAccessible>
#include <QLatin1String>
#include <QObject>
#include <QWidget>

// Gives the widgets of class Widget the accessible interface Interface, made from the widget,
// by a factory installed the first time this runs. Qt asks the factories for each class of an
// object from the most derived up, so it serves Widget's subclasses too.
template <typename Widget, typename Interface> void InstallAccessibleInterface() {
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString& className, QObject* object) -> QAccessibleInterface* {
                if (className == QLatin1String(Widget::staticMetaObject.className()) &&
                    object != nullptr && object->isWidgetType()) {
                    return new Interface(static_cast<QWidget*>(object));
                }
                return nullptr;
            });
        return true;
    }();
    Q_UNUSED(installed);
}
