#pragma once

#include <QLineEdit>
#include <QString>

class QLabel;

// An entry for one quotient. The numeric keypad's decimal key types the decimal separator of
// the user's locale, whatever the keyboard layout puts on it, as spreadsheets do: a pupil who
// types on the keypad under an English layout still writes "3,5". The main keyboard's "." and
// "," type what they show. Characters that draw nothing (DrawsNothing) are not taken, typed or
// pasted: a row that looks like its quotient is its quotient. Spaces stay as typed.
//
// For screen readers the entry is labelled by its problem («2. 40,8 : 4 =»), which they read
// when the entry gets the focus, and named «поле ответа»: a reader that shows an empty entry by
// its name (Orca's flat review) then reads the row as «2. 40,8 : 4 = поле ответа», not the
// problem twice.
class AnswerEntry : public QLineEdit {
    Q_OBJECT

public:
    AnswerEntry(QString decimalSeparator, QWidget* parent);

    // The problem's text, as screen readers read it for the entry.
    void SetProblemText(const QString& text);
    QLabel* problemLabel() const { return problemLabel_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QString decimalSeparator_;
    QLabel* problemLabel_;
};
