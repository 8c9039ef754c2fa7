#include "answer_entry.h"

#include "invisible_characters.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QValidator>

namespace {

// Every change to the text passes here, typed, pasted, dropped or from an input method: the
// characters that draw nothing are taken out, the cursor staying after what it followed.
class VisibleCharactersOnly : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        QString kept;
        kept.reserve(input.size());
        int keptPos = pos;
        for (qsizetype i = 0; i < input.size();) {
            const bool pair =
                input[i].isHighSurrogate() && i + 1 < input.size() && input[i + 1].isLowSurrogate();
            const qsizetype length = pair ? 2 : 1;
            const char32_t c =
                pair ? QChar::surrogateToUcs4(input[i], input[i + 1]) : input[i].unicode();
            if (!DrawsNothing(c)) {
                kept.append(QStringView(input).mid(i, length));
            } else if (i < pos) {
                keptPos -= static_cast<int>(length);
            }
            i += length;
        }
        input = kept;
        pos = keptPos;
        return Acceptable;
    }
};

} // namespace

AnswerEntry::AnswerEntry(QString decimalSeparator, QWidget* parent)
    : QLineEdit(parent)
    , decimalSeparator_(std::move(decimalSeparator))
    , problemLabel_(new QLabel(parent)) {
    setAccessibleName(QStringLiteral("поле ответа"));
    setValidator(new VisibleCharactersOnly(this));
    // The row shows its problem in five labels; screen readers get it whole from this one,
    // which is never shown. Its buddy is what makes it the entry's label for them.
    problemLabel_->setTextFormat(Qt::PlainText);
    problemLabel_->setBuddy(this);
    problemLabel_->hide();
}

void AnswerEntry::SetProblemText(const QString& text) {
    problemLabel_->setText(text);
    // Never shown, but sized to its text as every label is, in whatever font the layout gives.
    problemLabel_->adjustSize();
}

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

namespace {

void Withhold(QAccessibleEvent*) {}

} // namespace

// QLineEdit moves its cursor and selects its text as it takes the focus (selecting all of it
// when the focus comes by Tab), and Qt tells screen readers of the focus only afterwards. Orca
// takes a cursor event from an entry that already has the focus as the focus moving there,
// silently, and then hears the focus event as nothing new: a pupil tabbing to an entry for the
// first time heard only «табуляция». Those events are withheld; the focus event that follows
// brings the entry, its text and its selection, which screen readers read from it then.
void AnswerEntry::focusInEvent(QFocusEvent* event) {
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(Withhold);
    QLineEdit::focusInEvent(event);
    QAccessible::installUpdateHandler(previous);
}
