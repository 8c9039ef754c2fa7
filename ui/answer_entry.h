#pragma once

#include <QLineEdit>
#include <QString>

// An entry for one quotient. The numeric keypad's decimal key types the decimal separator of
// the user's locale, whatever the keyboard layout puts on it, as spreadsheets do: a pupil who
// types on the keypad under an English layout still writes "3,5". The main keyboard's "." and
// "," type what they show.
class AnswerEntry : public QLineEdit {
    Q_OBJECT

public:
    AnswerEntry(QString decimalSeparator, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString decimalSeparator_;
};
