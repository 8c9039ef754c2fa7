#include "message_box.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// Drops the keyboard's repeats of a key held down since before the box opened (Enter held on
// «Готово!», which would close the box at once): only a new press counts.
class KeyRepeatFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                    const std::function<void()>& closed) {
    QMessageBox box(icon, QString(), text, QMessageBox::Ok, parent);
#ifdef Q_OS_WIN
    // The title bar shows the program's name either way. Untitled, the box is named through UI
    // Automation by its text, which NVDA and Narrator then say twice: as the dialog's name and
    // as its text. Named by its caption it reads as a Windows message box does.
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
#endif
    KeyRepeatFilter keyRepeats;
    box.installEventFilter(&keyRepeats);
    for (QWidget* child : box.findChildren<QWidget*>()) {
        child->installEventFilter(&keyRepeats);
    }
    box.exec();
    if (closed) {
        closed();
    }
}
