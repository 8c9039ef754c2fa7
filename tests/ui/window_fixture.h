#pragma once

#include "tform1.h"

#include "example_problems.h"
#include "scripted_random.h"
#include "window_system_wait.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

// What the pupil saw while the mark's box was open.
struct MessageSeen {
    QString text;
    QString gradeLabel;
    bool gradeLabelVisible = false;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    bool seen = false;
};

// A message box that no test is waiting for would block the test until ctest's time-out; this
// closes it at once and fails the test with its text instead. It also fails the test if the
// box a test waits for does not close when its OK button is pressed.
class MessageBoxGuard : public QObject {
public:
    explicit MessageBoxGuard(QObject* parent)
        : QObject(parent) {
        poll_.callOnTimeout(this, &MessageBoxGuard::Check);
        poll_.start(10);
    }

    // The next box is expected: `close` reads and closes it.
    void Expect(std::function<void(QMessageBox*)> close) { close_ = std::move(close); }

private:
    void Check() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            waited_ = 0;
            return;
        }
        if (close_) {
            auto close = std::move(close_);
            close_ = nullptr;
            close(box);
            return;
        }
        // The box is still open after the expected one was closed, or was never expected.
        if (++waited_ >= 5) {
            const QString text = box->text();
            box->done(QMessageBox::Ok);
            QTest::qFail(qPrintable(QStringLiteral("a message box «%1» stayed open: no test was "
                                                   "waiting for it, or OK did not close it")
                                        .arg(text)),
                         __FILE__, __LINE__);
        }
    }

    QTimer poll_;
    std::function<void(QMessageBox*)> close_;
    int waited_ = 0;
};

inline MessageBoxGuard& GuardOf(TForm1& form) {
    const QString name = QStringLiteral("messageBoxGuard");
    auto* guard =
        dynamic_cast<MessageBoxGuard*>(form.findChild<QObject*>(name, Qt::FindDirectChildrenOnly));
    if (guard == nullptr) {
        guard = new MessageBoxGuard(&form);
        guard->setObjectName(name);
    }
    return *guard;
}

// A window over the worked examples (row 1 is 16,1 : 7, row 7 is 7 : 2 …), shown on screen.
struct ExampleWindow {
    explicit ExampleWindow(const QLocale& locale = QLocale(QLocale::Russian, QLocale::Russia))
        : random(ExampleDraws())
        , form(std::make_unique<TForm1>(random, locale)) {
        GuardOf(*form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get(), WindowSystemWait));
    }

    QLineEdit* Entry(int row) const { return form->Rows[static_cast<std::size_t>(row)].entry; }

    // Presses "Готово!" and closes the mark's box once it is open; what the pupil saw meanwhile.
    MessageSeen PressDoneAndCloseTheMessage();

    ScriptedRandom random;
    MessageSeen message; // outlives the form, whose timer writes it
    std::unique_ptr<TForm1> form;
};

// Expects the next modal message box: records what it and the grade label show, then closes
// the box with Enter on its button, as the pupil would.
inline void CloseNextMessageBox(TForm1& form, MessageSeen& seen) {
    GuardOf(form).Expect([&form, &seen](QMessageBox* box) {
        seen.text = box->text();
        seen.gradeLabel = form.Label77->text();
        seen.gradeLabelVisible = form.Label77->isVisible();
        seen.buttons = static_cast<int>(box->buttons().size());
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.seen = true;
        QTest::keyClick(box, Qt::Key_Return);
    });
}

inline MessageSeen ExampleWindow::PressDoneAndCloseTheMessage() {
    message = {};
    CloseNextMessageBox(*form, message);
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    return message;
}
