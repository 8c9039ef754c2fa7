// The keys that press the buttons: Space and Enter (either Enter key) press the focused
// button, as on the desktops the layout comes from; in an entry Enter and Esc press nothing.
#include "window_fixture.h"

#include <QSignalSpy>

class WindowKeysTest : public QObject {
    Q_OBJECT

private slots:
    void startHasTheFocusWhenTheWindowOpens();
    void keysPressTheFocusedButton_data();
    void keysPressTheFocusedButton();
    void enterAndEscapeInAnEntryPressNothing_data();
    void enterAndEscapeInAnEntryPressNothing();
    void afterTheMarksBoxTheFocusIsOnTheMark_data();
    void afterTheMarksBoxTheFocusIsOnTheMark();
};

namespace {

// Both Enter keys, and one more key without modifiers.
void AddEnterKeysAnd(const char* name, Qt::Key key) {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow(name) << int(key) << int(Qt::NoModifier);
}

void Press(QWidget* widget, int key, int modifiers) {
    QTest::keyClick(widget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
}

} // namespace

void WindowKeysTest::startHasTheFocusWhenTheWindowOpens() {
    ExampleWindow window;
    window.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.form.get(), WindowSystemWait));
    QCOMPARE(QApplication::focusWidget(), window.form->Button1);
}

void WindowKeysTest::keysPressTheFocusedButton_data() {
    AddEnterKeysAnd("Space", Qt::Key_Space);
}

void WindowKeysTest::keysPressTheFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ExampleWindow window;
    TForm1& form = *window.form;

    form.Button1->setFocus();
    Press(form.Button1, key, modifiers);
    QVERIFY(form.GroupBox1->isVisible());
    QVERIFY(form.Timer1->isActive());
    QVERIFY(!form.Button1->isVisible());

    QTest::keyClicks(window.Entry(6), QStringLiteral("3,5"));
    form.Button2->setFocus();
    QVERIFY(form.Button2->hasFocus());
    MessageSeen seen;
    CloseNextMessageBox(form, seen);
    Press(form.Button2, key, modifiers);
    QVERIFY(seen.seen);
    QCOMPARE(seen.text, QStringLiteral("Ваша оценка 2"));
    QCOMPARE(form.Rows[6].verdict->text(), QStringLiteral("Верно!"));
    QCOMPARE(form.Label77->text(), QStringLiteral("Оценка  : 2"));
    QVERIFY(!form.Timer1->isActive());
}

void WindowKeysTest::enterAndEscapeInAnEntryPressNothing_data() {
    AddEnterKeysAnd("Esc", Qt::Key_Escape);
}

// Not even after the focus has been on the buttons, each of which shows itself as the one
// Enter presses while it has the focus, and only then.
void WindowKeysTest::enterAndEscapeInAnEntryPressNothing() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ExampleWindow window;
    TForm1& form = *window.form;
    form.Button1->setFocus();
    Press(form.Button1, Qt::Key_Return, Qt::NoModifier);
    QSignalSpy done(form.Button2, &QPushButton::clicked);
    QVERIFY(done.isValid());
    form.Button2->setFocus();
    window.Entry(9)->setFocus();
    QTest::keyClicks(window.Entry(9), QStringLiteral("5"));
    QVERIFY(!form.Button1->isDefault());
    QVERIFY(!form.Button2->isDefault());
    Press(window.Entry(9), key, modifiers);
    QTest::qWait(50);
    QCOMPARE(done.count(), 0);
    QVERIFY(form.Button2->isVisible());
    QVERIFY(form.Timer1->isActive());
    QVERIFY(form.isVisible());
    QCOMPARE(window.Entry(9)->text(), QStringLiteral("5"));
}

void WindowKeysTest::afterTheMarksBoxTheFocusIsOnTheMark_data() {
    QTest::addColumn<bool>("byTheTimeLimit");
    QTest::newRow("«Готово!»") << false;
    QTest::newRow("the time limit, typing in an entry") << true;
}

// The entries are closed and «Готово!» is gone once graded: the focus goes to the grade label,
// which a screen reader reads then, and Tab keeps it there.
void WindowKeysTest::afterTheMarksBoxTheFocusIsOnTheMark() {
    QFETCH(bool, byTheTimeLimit);
    ExampleWindow window;
    TForm1& form = *window.form;
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form, WindowSystemWait));
    QTest::keyClick(form.Button1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), window.Entry(0));
    // While the test runs Tab goes through the entries and «Готово!» only.
    QVERIFY(form.Label77->focusPolicy() == Qt::NoFocus);
    if (byTheTimeLimit) {
        QTest::keyClicks(window.Entry(0), QStringLiteral("2,3"));
        MessageSeen seen;
        CloseNextMessageBox(form, seen);
        form.Timer1->start(20);
        QTRY_VERIFY_WITH_TIMEOUT(seen.seen, WindowSystemWait);
    } else {
        QVERIFY(window.PressDoneAndCloseTheMessage().seen);
    }
    // The window's focus, which it has whenever it is active again after the box.
    QCOMPARE(form.focusWidget(), form.Label77);
    QCOMPARE(form.Label77->text(), QStringLiteral("Оценка  : 2"));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form, WindowSystemWait));
    QCOMPARE(QApplication::focusWidget(), form.Label77);
    QTest::keyClick(form.Label77, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.Label77);
}

QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"
