// A whole test as the pupil takes it, through real clicks and keys.
#include "window_fixture.h"
#include "window_style.h"

#include <QClipboard>
#include <QSignalSpy>

// Drives the example window with simulated clicks and keys, then checks what the form shows and
// what its run record holds. Every test builds a fresh window and starts it through Button1; the
// ones that grade end the run by Button2 or by the time-out, and both ways show one message. That
// message blocks until it is closed, so its closer has to be set up before the step that raises
// it. Where a handler must run again after its button is hidden, the test calls it directly.
class TestRunTest : public QObject {
    Q_OBJECT

private slots:
    void wholeTestThroughRealEvents_data();
    void wholeTestThroughRealEvents();
    void tabWalksTheRowsThenDone();
    void enterAndEscapePressNothing();
    void theTimeLimitRunsTenMinutesOnAPreciseTimer();
    void theTimeLimitGradesLikeDone();
    void aTimeOutAfterGradingGradesNothing();
    void startingARunningTestChangesNothing();
    void afterDoneNoSecondGradingOrMessageCanCome();
    void afterGradingEntriesTakeNoClicksOrKeys();
    void hostileEntriesAreWrongAndNothingCrashes();
};

namespace {

// In row order, for the example the fixture's window shows. The tests compare them as text, with a
// comma for the decimal sign, so an equal number written otherwise does not match.
const QStringList RightAnswers = {"2,3",   "10,5", "173,1", "1731,4", "1,731",
                                  "0,037", "3,5",  "3,4",   "3,07",   "5"};

// Key events are sent to the given entry whether or not it has the focus, so the check between
// click and keys is what proves that the click reached it.
void Type(QLineEdit* entry, const QString& text) {
    QTest::mouseClick(entry, Qt::LeftButton);
    QVERIFY(entry->hasFocus());
    QTest::keyClicks(entry, text);
}

} // namespace

// Each list starts as a copy of the one before, so the wrong entries add up: 10, 9, 8 and then 5
// right, for the grades 5, 4, 3 and 2.
void TestRunTest::wholeTestThroughRealEvents_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");

    QTest::newRow("all right") << RightAnswers << "Ваша оценка 5";
    QStringList nine = RightAnswers;
    // The same number as "5", yet counted wrong: entries are graded by their spelling.
    nine[9] = "5,0";
    QTest::newRow("nine right") << nine << "Ваша оценка 4";
    QStringList eight = nine;
    eight[6] = "3.5";
    QTest::newRow("eight right") << eight << "Ваша оценка 3";
    // Rows 6 and 9 are wrong already; an empty entry, a missing leading zero and a trailing zero
    // make it five wrong of ten.
    QStringList mixed = eight;
    mixed[0] = "";
    mixed[5] = ",037";
    mixed[3] = "1731,40";
    QTest::newRow("five right") << mixed << "Ваша оценка 2";
}

// The grade is checked twice, while the message is open and after it has closed, because the label
// gets its digit only in between.
void TestRunTest::wholeTestThroughRealEvents() {
    QFETCH(QStringList, entries);
    QFETCH(QString, message);

    ExampleWindow window;
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(form.GroupBox1->isVisible());
    QVERIFY(form.Button2->isVisible());
    QVERIFY(!form.Button1->isVisible());

    for (int row = 0; row < 10; ++row) {
        Type(window.Entry(row), entries[row]);
    }
    const MessageSeen seen = window.PressDoneAndCloseTheMessage();

    QVERIFY(seen.seen);
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.buttons, 1);
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
#ifdef Q_OS_WIN
    // Captioned by the program's name, as UI Automation then names a Windows message box.
    QCOMPARE(seen.title, QGuiApplication::applicationDisplayName());
#else
    QCOMPARE(seen.title, QString());
#endif
    // Read while the message was still open: the label is visible but has no grade yet.
    QCOMPARE(seen.gradeLabel, QStringLiteral("Оценка  : "));
    QVERIFY(seen.gradeLabelVisible);
    // The last character of the message is the grade, so "Ваша оценка 4" must leave "Оценка  : 4".
    QCOMPARE(form.Label77->text(), QStringLiteral("Оценка  : ") + message.right(1));

    for (int row = 0; row < 10; ++row) {
        // The expected verdict comes from the same exact text comparison, so the data rows need no
        // list of verdicts.
        const bool right = entries[row] == RightAnswers[row];
        const QLabel* verdict = form.Rows[row].verdict;
        const QLabel* answer = form.Rows[row].answer;
        QVERIFY(verdict->isVisible());
        QCOMPARE(verdict->text(), right ? QStringLiteral("Верно!") : QStringLiteral("Ошибка!"));
        QCOMPARE(verdict->palette().color(QPalette::WindowText),
                 right ? WindowStyle::Green : WindowStyle::Red);
        QVERIFY(answer->isVisible());
        QCOMPARE(answer->text(), RightAnswers[row]);
        QCOMPARE(window.Entry(row)->text(), entries[row]);
    }
    QVERIFY(!form.Button2->isVisible());
    QVERIFY(!form.Button1->isVisible());
    // Disabling the panel disables the entries inside it too, while their texts stay readable.
    QVERIFY(!form.GroupBox1->isEnabled());
    QVERIFY(!form.Timer1->isActive());
}

void TestRunTest::tabWalksTheRowsThenDone() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    window.Entry(0)->setFocus();
    QVERIFY(window.Entry(0)->hasFocus());
    for (int row = 1; row < 10; ++row) {
        // The key goes to whatever holds the focus now, not to the expected entry, so one wrong
        // step in the order shows at once. Nine presses lead from row 0 to row 9, the tenth to
        // Button2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.Entry(row));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.Button2);
}

// A line edit passes on keys it does not use, and a window could take Return for its default
// button or Escape for closing. The spy, the modal check and the form's visibility cover these
// outcomes.
void TestRunTest::enterAndEscapePressNothing() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QSignalSpy done(form.Button2, &QPushButton::clicked);
    QVERIFY(done.isValid());
    Type(window.Entry(2), QStringLiteral("173,1"));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(window.Entry(2), key);
    }
    // Lets anything the keys may have queued happen before the checks.
    QTest::qWait(50);
    QCOMPARE(done.count(), 0);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(form.Button2->isVisible());
    QVERIFY(form.Timer1->isActive());
    QVERIFY(form.isVisible());
    QCOMPARE(window.Entry(2)->text(), QStringLiteral("173,1"));
}

void TestRunTest::theTimeLimitRunsTenMinutesOnAPreciseTimer() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QVERIFY(!form.Timer1->isActive());
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(form.Timer1->isActive());
    QCOMPARE(form.Timer1->interval(), 600000);
    // Qt's coarse timers may be off by 5 %, which would be 30 seconds of these 600,000 ms.
    QCOMPARE(form.Timer1->timerType(), Qt::PreciseTimer);
    // Leaves one second for the time that passes between the click and this check.
    QVERIFY(form.Timer1->remainingTime() > 599000);
    QVERIFY(form.run().deadline.has_value());
}

// The time-out is shortened so that it comes during the test; what it does is unchanged.
void TestRunTest::theTimeLimitGradesLikeDone() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    Type(window.Entry(0), QStringLiteral("2,3"));
    Type(window.Entry(1), QStringLiteral("10,6"));

    MessageSeen seen;
    CloseNextMessageBox(form, seen);
    // Restarting with a new interval keeps the timer's connections, so the time-out takes its
    // usual path, only after 20 ms.
    form.Timer1->start(20);
    QTRY_VERIFY_WITH_TIMEOUT(seen.seen, WindowSystemWait);
    // The message is seen before the label is filled in, so the grade needs a wait of its own.
    QTRY_COMPARE_WITH_TIMEOUT(form.Label77->text(), QStringLiteral("Оценка  : 2"),
                              WindowSystemWait);

    QCOMPARE(seen.text, QStringLiteral("Ваша оценка 2"));
    QCOMPARE(seen.gradeLabel, QStringLiteral("Оценка  : "));
    QCOMPARE(form.Rows[0].verdict->text(), QStringLiteral("Верно!"));
    QCOMPARE(form.Rows[1].verdict->text(), QStringLiteral("Ошибка!"));
    // Never filled in: an empty entry counts as wrong, which leaves one right answer and the grade
    // 2.
    QCOMPARE(form.Rows[2].verdict->text(), QStringLiteral("Ошибка!"));
    QCOMPARE(form.Rows[1].answer->text(), QStringLiteral("10,5"));
    QVERIFY(!form.Timer1->isActive());
    QVERIFY(!form.Button2->isVisible());
    QVERIFY(!form.GroupBox1->isEnabled());
    QCOMPARE(form.run().CorrectCount, 1);
}

// The time limit grades once: a time-out that comes after grading changes nothing.
void TestRunTest::aTimeOutAfterGradingGradesNothing() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    Type(window.Entry(6), QStringLiteral("3,5"));

    MessageSeen seen;
    CloseNextMessageBox(form, seen);
    form.Timer1Timer();
    QVERIFY(seen.seen);
    QCOMPARE(seen.text, QStringLiteral("Ваша оценка 2"));
    QCOMPARE(form.Label77->text(), QStringLiteral("Оценка  : 2"));
    QCOMPARE(form.Rows[6].verdict->text(), QStringLiteral("Верно!"));
    QVERIFY(!form.Timer1->isActive());

    // A copy, not a reference, so that a second grading would show as a difference.
    const TestSheet graded = form.run().sheet;
    MessageSeen second;
    CloseNextMessageBox(form, second);
    form.Timer1Timer();
    // Gives the closer time to find a message box, should one come up.
    QTest::qWait(100);
    QVERIFY(!second.seen);
    QVERIFY(form.run().sheet == graded);
    QCOMPARE(form.run().CorrectCount, 1);
}

// A second start, say from a click queued behind the first, neither rebuilds the rows nor
// restarts the time limit.
void TestRunTest::startingARunningTestChangesNothing() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    Type(window.Entry(6), QStringLiteral("3,5"));
    const auto deadline = form.run().deadline;
    // The address tells whether the rows were rebuilt: new entries could hold the same text but
    // would be other objects.
    QLineEdit* const entry = form.Rows[6].entry;
    // Moves the remaining time clearly below the full 600,000 ms, so that a restarted timer would
    // show more than the value read next.
    QTest::qWait(30);
    const int remaining = form.Timer1->remainingTime();

    form.Button1Click();
    QCOMPARE(form.Rows[6].entry, entry);
    QCOMPARE(form.Rows[6].entry->text(), QStringLiteral("3,5"));
    QVERIFY(form.Rows[6].entry->hasFocus());
    QCOMPARE(form.run().deadline, deadline);
    QVERIFY(form.Timer1->isActive());
    QVERIFY(form.Timer1->remainingTime() <= remaining);
    QVERIFY(!form.Button1->isVisible());
    QVERIFY(form.Button2->isVisible());
}

void TestRunTest::afterDoneNoSecondGradingOrMessageCanCome() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    const MessageSeen first = window.PressDoneAndCloseTheMessage();
    QVERIFY(first.seen);
    QVERIFY(!form.Timer1->isActive());

    const TestSheet graded = form.run().sheet;
    MessageSeen second;
    CloseNextMessageBox(form, second);
    form.Timer1Timer();
    // Both ways of ending a test are tried again. With no entry filled in, the first grading gave
    // 2, and the label must still say so.
    form.Button2Click();
    QTest::qWait(100);
    QVERIFY(!second.seen);
    QVERIFY(form.run().sheet == graded);
    QCOMPARE(form.Label77->text(), QStringLiteral("Оценка  : 2"));
}

void TestRunTest::afterGradingEntriesTakeNoClicksOrKeys() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    Type(window.Entry(4), QStringLiteral("1,73"));
    const MessageSeen seen = window.PressDoneAndCloseTheMessage();
    QVERIFY(seen.seen);

    // Two empty rows and one with text, on which the Backspace would show. The events go straight
    // to each entry, so it is the disabled state that has to turn them away.
    for (int row : {0, 4, 9}) {
        QLineEdit* entry = window.Entry(row);
        const QString before = entry->text();
        QTest::mouseClick(entry, Qt::LeftButton);
        QTest::keyClicks(entry, QStringLiteral("99"));
        QTest::keyClick(entry, Qt::Key_Backspace);
        QVERIFY(!entry->hasFocus());
        QVERIFY(!entry->isEnabled());
        QVERIFY(entry->isVisible());
        QCOMPARE(entry->text(), before);
    }
    QCOMPARE(window.Entry(4)->text(), QStringLiteral("1,73"));
    // The graded sheet keeps the entry as typed, apart from the widget's own text.
    QCOMPARE(form.run().sheet.rows[4].entry, std::string("1,73"));
}

void TestRunTest::hostileEntriesAreWrongAndNothingCrashes() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);

    // A very long run of digits, control characters, and Unicode direction marks that have no
    // visible shape of their own.
    const QString hostile[] = {
        QString(100'000, QChar('7')),
        QStringLiteral("2,3") + QChar(0x0001) + QChar(0x0007),
        QChar(0x200F) + QStringLiteral("173,1"),
        QStringLiteral("\u202E1,4371"),
        QStringLiteral("1,731") + QChar(0x200E),
    };
    QClipboard* clipboard = QApplication::clipboard();
    for (int row = 0; row < 5; ++row) {
        QLineEdit* entry = window.Entry(row + 1);
        QTest::mouseClick(entry, Qt::LeftButton);
        clipboard->setText(hostile[row]);
        // Pasting puts the whole text in at once, including characters that no key types. The
        // check after it makes sure that something arrived, since an entry left empty would be
        // wrong anyway.
        QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(!entry->text().isEmpty());
    }
    const MessageSeen seen = window.PressDoneAndCloseTheMessage();
    QVERIFY(seen.seen);
    QCOMPARE(seen.text, QStringLiteral("Ваша оценка 2"));
    for (int row = 1; row <= 5; ++row) {
        QCOMPARE(form.Rows[row].verdict->text(), QStringLiteral("Ошибка!"));
    }
    // The rows not pasted into are empty and wrong as well, so the count is 0 and the grade 2.
    QCOMPARE(form.run().CorrectCount, 0);
}

QTEST_MAIN(TestRunTest)
#include "test_run_test.moc"
