#include "message_box.h"

// A page cannot wait in a nested event loop (that would take Emscripten's Asyncify, which makes
// the program's code a third larger): the box is opened window-modal, and `closed` runs from
// its finished signal.
void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                    const std::function<void()>& closed) {
    auto* box = new QMessageBox(icon, QString(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, [closed] {
        if (closed) {
            closed();
        }
    });
    box->open();
}
