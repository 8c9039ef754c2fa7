/*
 * Runs the box in a nested event loop, then calls `closed` unless it is empty.
 */
#include "message_box.h"

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                    const std::function<void()>& closed) {
    QMessageBox box(icon, QString(), text, QMessageBox::Ok, parent);
    box.exec();
    if (closed) {
        closed();
    }
}
