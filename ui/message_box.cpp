#include "message_box.h"

#include <QGuiApplication>

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                    const std::function<void()>& closed) {
    QMessageBox box(icon, QString(), text, QMessageBox::Ok, parent);
#ifdef Q_OS_WIN
    // The title bar shows the program's name either way. Untitled, the box is named through UI
    // Automation by its text, which NVDA and Narrator then say twice: as the dialog's name and
    // as its text. Named by its caption it reads as a Windows message box does.
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
#endif
    box.exec();
    if (closed) {
        closed();
    }
}
