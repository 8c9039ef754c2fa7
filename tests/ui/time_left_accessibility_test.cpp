// The time-left label changes every second; a screen reader must read its current text whenever
// the pupil looks, also one that keeps a copy of each object's name (Orca 48): each new text is
// a name change, and only a new text. Accessibility events flow only where a platform bridge is
// active, so ctest runs this suite on a private X desktop with the AT-SPI bus.
#include "time_left_label.h"

#include "window_system_wait.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

int nameChanges = 0;
QObject* watched = nullptr;

void CountNameChanges(QAccessibleEvent* event) {
    if (event->object() == watched && event->type() == QAccessible::NameChanged) {
        ++nameChanges;
    }
}

} // namespace

class TimeLeftAccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(),
                                  "no active accessibility bridge: run on X with AT-SPI",
                                  WindowSystemWait);
        QAccessible::installUpdateHandler(CountNameChanges);
    }

    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }

    // The handler sees what a plain label raises: each new text is a name change.
    void aPlainLabelAnnouncesEveryNewText() {
        QLabel plain;
        watched = &plain;
        nameChanges = 0;
        plain.setText(QStringLiteral("Осталось: 9:59"));
        plain.setText(QStringLiteral("Осталось: 9:58"));
        QCOMPARE(nameChanges, 2);
    }

    void theTimeLeftLabelTellsOfEachNewTextAndReadsIt() {
        TimeLeftLabel label(nullptr);
        label.show();
        watched = &label;
        nameChanges = 0;
        label.SetTimeLeft(QStringLiteral("Осталось: 9:59"), false);
        label.SetTimeLeft(QStringLiteral("Осталось: 9:58"), false);
        label.SetTimeLeft(QStringLiteral("Осталось: 9:58"), false);
        label.SetTimeLeft(QStringLiteral("Осталось: 0:59"), true);
        QCOMPARE(nameChanges, 3);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&label);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Осталось: 0:59"));
    }
};

QTEST_MAIN(TimeLeftAccessibilityTest)
#include "time_left_accessibility_test.moc"
