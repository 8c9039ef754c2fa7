// The time-left label on the window: when it shows, that it counts, and that it stays quiet
// for screen readers.
#include "expected_faces.h"
#include "window_fixture.h"
#include "window_style.h"

#include "time_left_label.h"

#include <QAccessible>
#include <QFontInfo>

class TimeLeftWindowTest : public QObject {
    Q_OBJECT

private slots:
    void hiddenUntilTheStartThenCountsDown();
    void hiddenAndStoppedAfterDone();
    void hiddenAfterTheTimeLimitAndGradedOnce();
    void readableWithItsCurrentText();
};

void TimeLeftWindowTest::hiddenUntilTheStartThenCountsDown() {
    ExampleWindow window;
    TForm1& form = *window.form;
    // Built when the test starts, and shown from then on.
    QVERIFY(form.LabelTimeLeft == nullptr || !form.LabelTimeLeft->isVisible());
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(form.LabelTimeLeft->isVisible());
    QCOMPARE(form.LabelTimeLeft->text(), QStringLiteral("Осталось: 10:00"));
    QCOMPARE(form.LabelTimeLeft->palette().color(QPalette::WindowText),
             form.palette().color(QPalette::WindowText));
    QCOMPARE(form.LabelTimeLeft->pos(), QPoint(344, 140));
    const QFontInfo font(form.LabelTimeLeft->font());
    QCOMPARE(font.family(), SansFace());
    QCOMPARE(font.pixelSize(), 13);
    QVERIFY(form.TimeLeftTicker->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(form.LabelTimeLeft->text(), QStringLiteral("Осталось: 9:59"), 2500);
    QVERIFY(form.LabelTimeLeft->width() >= form.LabelTimeLeft->sizeHint().width());
}

void TimeLeftWindowTest::hiddenAndStoppedAfterDone() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    const MessageSeen seen = window.PressDoneAndCloseTheMessage();
    QVERIFY(seen.seen);
    QVERIFY(!form.LabelTimeLeft->isVisible());
    QVERIFY(!form.TimeLeftTicker->isActive());
}

void TimeLeftWindowTest::hiddenAfterTheTimeLimitAndGradedOnce() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    MessageSeen seen;
    CloseNextMessageBox(form, seen);
    form.Timer1->start(20);
    QTRY_VERIFY_WITH_TIMEOUT(seen.seen, 5000);
    QTRY_COMPARE(form.Label77->text(), QStringLiteral("Оценка  : 2"));
    QVERIFY(!form.LabelTimeLeft->isVisible());
    QVERIFY(!form.TimeLeftTicker->isActive());

    MessageSeen second;
    CloseNextMessageBox(form, second);
    QTest::qWait(100);
    QVERIFY(!second.seen);
}

// Whether it announces itself is seen from outside, through AT-SPI, in the end-to-end test.
void TimeLeftWindowTest::readableWithItsCurrentText() {
    TimeLeftLabel label(nullptr);
    label.SetTimeLeft(QStringLiteral("Осталось: 9:59"), false);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&label);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), QAccessible::StaticText);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Осталось: 9:59"));
    label.SetTimeLeft(QStringLiteral("Осталось: 0:59"), true);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Осталось: 0:59"));
    QCOMPARE(label.palette().color(QPalette::WindowText), WindowStyle::Red);
}

QTEST_MAIN(TimeLeftWindowTest)
#include "time_left_window_test.moc"
