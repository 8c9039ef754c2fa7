// The time-left label on the window: when it shows, that it counts, and that it stays quiet
// for screen readers.
#include "expected_faces.h"
#include "window_fixture.h"
#include "window_style.h"

#include "time_left_label.h"

#include <QAccessible>
#include <QFontInfo>
#include <QImage>

#include <chrono>

class TimeLeftWindowTest : public QObject {
    Q_OBJECT

private slots:
    void hiddenUntilTheStartThenCountsDown();
    void hiddenAndStoppedAfterDone();
    void hiddenAfterTheTimeLimitAndGradedOnce();
    void redInItsLastMinute();
    void readableWithItsCurrentText();
};

namespace {

// The share of the label's drawn pixels that are the last minute's red.
double RedShare(QWidget* label) {
    const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            red += image.pixel(x, y) == WindowStyle::Red.rgb() ? 1 : 0;
        }
    }
    return static_cast<double>(red) / (image.width() * image.height());
}

// The window on a clock that stands still where the test puts it.
class ScriptedClockForm : public TForm1 {
public:
    using TForm1::TForm1;

    SteadyTime now = std::chrono::steady_clock::now();

protected:
    SteadyTime Now() const override { return now; }
};

} // namespace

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
    QTRY_VERIFY_WITH_TIMEOUT(seen.seen, WindowSystemWait);
    QTRY_COMPARE_WITH_TIMEOUT(form.Label77->text(), QStringLiteral("Оценка  : 2"),
                              WindowSystemWait);
    QVERIFY(!form.LabelTimeLeft->isVisible());
    QVERIFY(!form.TimeLeftTicker->isActive());

    MessageSeen second;
    CloseNextMessageBox(form, second);
    QTest::qWait(100);
    QVERIFY(!second.seen);
}

// The window's own label, counted down by the window on a scripted clock: in the window's text
// colour until 1:01 is left, red from 1:00 on, and still red at the last second.
void TimeLeftWindowTest::redInItsLastMinute() {
    ScriptedRandom random(ExampleDraws());
    ScriptedClockForm form(random, QLocale(QLocale::Russian, QLocale::Russia));
    GuardOf(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, WindowSystemWait));
    SteadyTime& now = form.now;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(form.run().deadline.has_value());
    const SteadyTime deadline = *form.run().deadline;
    QCOMPARE(deadline - now, std::chrono::minutes(10));
    TimeLeftLabel* label = form.LabelTimeLeft;
    const QColor text = form.palette().color(QPalette::WindowText);
    QCOMPARE(label->text(), QStringLiteral("Осталось: 10:00"));
    QCOMPARE(label->palette().color(QPalette::WindowText), text);
    QCOMPARE(RedShare(label), 0.0);

    using std::chrono::milliseconds;
    const struct {
        milliseconds left;
        const char* shown;
        bool red;
    } steps[] = {
        {milliseconds(61000), "Осталось: 1:01", false},
        {milliseconds(60000), "Осталось: 1:00", true},
        {milliseconds(30500), "Осталось: 0:31", true},
        {milliseconds(1000), "Осталось: 0:01", true},
    };
    for (const auto& step : steps) {
        now = deadline - step.left;
        // The window's ticker wakes at the latest a second later and reads the clock.
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString::fromUtf8(step.shown), 2500);
        QVERIFY(label->isVisible());
        QCOMPARE(label->palette().color(QPalette::WindowText), step.red ? WindowStyle::Red : text);
        if (step.red) {
            QVERIFY2(RedShare(label) > 0.01, step.shown);
        } else {
            QCOMPARE(RedShare(label), 0.0);
        }
    }
    QVERIFY(form.Timer1->isActive()); // the real time limit, which grades, is not the clock's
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
