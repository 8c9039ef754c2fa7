// What the window tells screen readers unasked, event by event: the focus of an entry before
// anything else of it, and the time left only as it passes its marks. Accessibility events flow
// only where a platform bridge is active, so ctest runs this suite on a private X desktop with
// the AT-SPI bus.
#include "window_fixture.h"

#include "announcer.h"
#include "answer_entry.h"
#include "scripted_clock_form.h"
#include "time_left_label.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QImage>
#include <QVBoxLayout>

#include <algorithm>

#include <chrono>
#include <vector>

namespace {

struct Seen {
    QAccessible::Event type;
    QObject* object;
    QAccessible::Role role;
    QString name;
};

std::vector<Seen> seen;

void Record(QAccessibleEvent* event) {
    QAccessibleInterface* accessible = event->accessibleInterface();
    seen.push_back({event->type(), event->object(),
                    accessible != nullptr ? accessible->role() : QAccessible::NoRole,
                    accessible != nullptr ? accessible->text(QAccessible::Name) : QString()});
}

// The events of `object`, up to its first focus event.
std::vector<QAccessible::Event> UpToFocus(QObject* object) {
    std::vector<QAccessible::Event> types;
    for (const Seen& event : seen) {
        if (event.object == object) {
            types.push_back(event.type);
            if (event.type == QAccessible::Focus) {
                break;
            }
        }
    }
    return types;
}

bool IsCursorOrSelection(QAccessible::Event type) {
    return type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged;
}

std::vector<QString> Announcements() {
    std::vector<QString> names;
    for (const Seen& event : seen) {
        if (event.type == QAccessible::ObjectShow && event.role == QAccessible::Notification) {
            names.push_back(event.name);
        }
    }
    return names;
}

} // namespace

class ScreenReaderEventsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(),
                                  "no active accessibility bridge: run on X with AT-SPI",
                                  WindowSystemWait);
        QAccessible::installUpdateHandler(Record);
    }

    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }

    void init() { seen.clear(); }

    void anEntryTellsOfItsFocusFirst_data();
    void anEntryTellsOfItsFocusFirst();
    void theTimeLeftIsAnnouncedAtFiveAndOneMinutesOnly();
    void anAnnouncementDrawsNothing();
    void anAnnouncementIsWithdrawnAfterItsHold();
};

void ScreenReaderEventsTest::anEntryTellsOfItsFocusFirst_data() {
    QTest::addColumn<bool>("answerEntries");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain QLineEdit, empty") << false << QString();
    QTest::newRow("answer entry, empty") << true << QString();
    QTest::newRow("answer entry, holding an answer") << true << QStringLiteral("2,3");
}

// Qt's own entry tells of its cursor and selection before its focus, which Orca takes for the
// focus moving there silently; the answer entry tells of its focus first, and still selects
// its text, as an entry reached by Tab does.
void ScreenReaderEventsTest::anEntryTellsOfItsFocusFirst() {
    QFETCH(bool, answerEntries);
    QFETCH(QString, text);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QLineEdit* entries[2];
    for (QLineEdit*& entry : entries) {
        entry = answerEntries ? new AnswerEntry(QStringLiteral(","), &window) : new QLineEdit;
        layout->addWidget(entry);
    }
    entries[1]->setText(text);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, WindowSystemWait));
    entries[0]->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(entries[0]->hasFocus(), WindowSystemWait);
    seen.clear();

    QTest::keyClick(entries[0], Qt::Key_Tab);
    QVERIFY(entries[1]->hasFocus());
    const auto events = UpToFocus(entries[1]);
    QVERIFY(!events.empty());
    QCOMPARE(events.back(), QAccessible::Focus);
    const bool cursorFirst = std::any_of(events.begin(), events.end(), IsCursorOrSelection);
    QCOMPARE(cursorFirst, !answerEntries);
    QCOMPARE(entries[1]->selectedText(), text);
}

void ScreenReaderEventsTest::theTimeLeftIsAnnouncedAtFiveAndOneMinutesOnly() {
    using namespace std::chrono_literals;
    ScriptedRandom random(ExampleDraws());
    ScriptedClockForm form(random, QLocale(QLocale::Russian, QLocale::Russia));
    GuardOf(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, WindowSystemWait));
    form.Button1Click();
    seen.clear(); // what the controls said as they were built
    QTest::qWait(1200);
    QCOMPARE(Announcements(), std::vector<QString>{});

    // Just before each mark: the ticker passes it within half a second, and then no more.
    form.SetTimeLeft(300s + 400ms);
    QTRY_COMPARE_WITH_TIMEOUT(form.LabelTimeLeft->text(), QStringLiteral("Осталось: 5:00"), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(form.LabelTimeLeft->text(), QStringLiteral("Осталось: 4:59"), 2000);
    QCOMPARE(Announcements(), std::vector<QString>{QStringLiteral("Осталось 5 минут")});
    form.SetTimeLeft(60s + 400ms);
    QTRY_COMPARE_WITH_TIMEOUT(form.LabelTimeLeft->text(), QStringLiteral("Осталось: 0:59"), 2500);
    QTest::qWait(1100);
    const std::vector<QString> both = {QStringLiteral("Осталось 5 минут"),
                                       QStringLiteral("Осталось 1 минута")};
    QCOMPARE(Announcements(), both);
    // The time-left label only tells screen readers of its new text, as a name change, which
    // they take silently for a label without the focus (e2e_orca_pupil_run hears Orca).
    for (const Seen& event : seen) {
        if (event.object == form.LabelTimeLeft) {
            QCOMPARE(event.type, QAccessible::NameChanged);
        }
    }
    // Graded: nothing is left showing.
    QVERIFY(form.TimeLeftAnnouncer->isVisible());
    QVERIFY(form.Timer1->isActive());
    MessageSeen message;
    CloseNextMessageBox(form, message);
    form.Button2Click();
    QVERIFY(message.seen);
    QVERIFY(!form.TimeLeftAnnouncer->isVisible());
}

// It paints nothing, and lies off every screen, where no review of the screen looks: above
// and left of it (Orca 43) and more than 10,000 pixels off (Orca 48), with a size of its own
// (Orca 48 takes an object of no size for one on the screen).
void ScreenReaderEventsTest::anAnnouncementDrawsNothing() {
    ExampleWindow window;
    TForm1& form = *window.form;
    form.Button1Click();
    form.TimeLeftTicker->stop();
    const QImage before = form.grab().toImage();
    form.TimeLeftAnnouncer->Announce(QStringLiteral("Осталось 5 минут"));
    QVERIFY(form.TimeLeftAnnouncer->isVisible());
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(form.TimeLeftAnnouncer);
    QVERIFY(accessible != nullptr);
    const QRect rect = accessible->rect();
    QVERIFY2(!rect.isEmpty() && rect.right() < -10000 && rect.bottom() < -10000,
             qPrintable(QStringLiteral("the announcement lies at %1,%2 %3×%4")
                            .arg(rect.x())
                            .arg(rect.y())
                            .arg(rect.width())
                            .arg(rect.height())));
    QCOMPARE(form.grab().toImage(), before);
    QCOMPARE(Announcements(), std::vector<QString>{QStringLiteral("Осталось 5 минут")});
}

// Once a screen reader has had time to take it, the announcement is hidden and holds no text:
// nothing a reader explores later finds a mark that has passed. A new one is held as long.
void ScreenReaderEventsTest::anAnnouncementIsWithdrawnAfterItsHold() {
    using namespace std::chrono_literals;
    QWidget window;
    auto* announcerOfWindow = new Announcer(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, WindowSystemWait));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(announcerOfWindow);
    QVERIFY(accessible != nullptr);

    for (const QString& text :
         {QStringLiteral("Осталось 5 минут"), QStringLiteral("Осталось 1 минута")}) {
        QElapsedTimer since;
        since.start();
        announcerOfWindow->Announce(text);
        QVERIFY(!accessible->state().invisible);
        QCOMPARE(accessible->text(QAccessible::Name), text);
        QTRY_VERIFY_WITH_TIMEOUT(accessible->state().invisible,
                                 int((Announcer::HoldFor + 5s).count()));
        QVERIFY2(since.elapsed() >= Announcer::HoldFor.count(),
                 qPrintable(QStringLiteral("withdrawn after %1 ms").arg(since.elapsed())));
        QCOMPARE(accessible->text(QAccessible::Name), QString());
    }
    QCOMPARE(Announcements(), (std::vector<QString>{QStringLiteral("Осталось 5 минут"),
                                                    QStringLiteral("Осталось 1 минута")}));
}

QTEST_MAIN(ScreenReaderEventsTest)
#include "screen_reader_events_test.moc"
