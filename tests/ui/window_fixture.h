#pragma once

#include "tform1.h"

#include "example_problems.h"
#include "scripted_random.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>

// What the pupil saw while the mark's box was open.
struct MessageSeen {
    QString text;
    QString gradeLabel;
    bool gradeLabelVisible = false;
    int buttons = 0;
    bool seen = false;
};

// A window over the worked examples (row 1 is 16,1 : 7, row 7 is 7 : 2 …), shown on screen.
struct ExampleWindow {
    explicit ExampleWindow(const QLocale& locale = QLocale(QLocale::Russian, QLocale::Russia))
        : random(ExampleDraws())
        , form(std::make_unique<TForm1>(random, locale)) {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    QLineEdit* Entry(int row) const {
        QLineEdit* const entries[] = {form->Edit1, form->Edit2, form->Edit3, form->Edit4,
                                      form->Edit5, form->Edit6, form->Edit7, form->Edit8,
                                      form->Edit9, form->Edit10};
        return entries[row];
    }

    // Presses "Готово!" and closes the mark's box once it is open; what the pupil saw meanwhile.
    MessageSeen PressDoneAndCloseTheMessage();

    ScriptedRandom random;
    MessageSeen message; // outlives the form, whose timer writes it
    std::unique_ptr<TForm1> form;
};

// Waits for the next modal message box, records what it and the grade label show, then closes
// the box with Enter.
inline void CloseNextMessageBox(TForm1& form, MessageSeen& seen) {
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &form, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        seen.text = box->text();
        seen.gradeLabel = form.Label77->text();
        seen.gradeLabelVisible = form.Label77->isVisible();
        seen.buttons = static_cast<int>(box->buttons().size());
        seen.seen = true;
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll->start(10);
}

inline MessageSeen ExampleWindow::PressDoneAndCloseTheMessage() {
    message = {};
    CloseNextMessageBox(*form, message);
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    return message;
}
