#include "answer_entry.h"

#include <QKeyEvent>

AnswerEntry::AnswerEntry(QString decimalSeparator, QWidget* parent)
    : QLineEdit(parent)
    , decimalSeparator_(std::move(decimalSeparator)) {}

void AnswerEntry::keyPressEvent(QKeyEvent* event) {
    const bool keypadDecimal = event->modifiers().testFlag(Qt::KeypadModifier) &&
                               (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma);
    if (keypadDecimal && event->text() != decimalSeparator_) {
        QKeyEvent separator(event->type(), event->key(), event->modifiers(),
                            event->nativeScanCode(), event->nativeVirtualKey(),
                            event->nativeModifiers(), decimalSeparator_, event->isAutoRepeat(),
                            static_cast<quint16>(event->count()));
        QLineEdit::keyPressEvent(&separator);
        event->setAccepted(separator.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}
