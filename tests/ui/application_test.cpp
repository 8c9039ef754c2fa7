// An exception that escapes an event handler is shown in an error box and the program goes on.
#include "application.h"
#include "expected_faces.h"
#include "window_layout.h"
#include "window_system_wait.h"

#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {

// Raises the exception for the last test. QEvent::User carries no meaning of its own in Qt, so it
// can serve as the trigger.
class ThrowingObject : public QObject {
public:
    bool event(QEvent* event) override {
        // sendEvent delivers synchronously through QApplication's notify, so what is thrown here
        // unwinds into the application object and not straight into the test.
        if (event->type() == QEvent::User) {
            throw std::runtime_error("сбой обработчика");
        }
        return QObject::event(event);
    }
};

} // namespace

// The slots run against the one Application that main creates. Those before the last only read
// what its construction set up (names, font, translations, icon); the last sends it an event whose
// handler throws.
class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    // The window's own title is empty; the desktop names it by the application.
    void theApplicationIsNamedForWhatItIs() {
        QCOMPARE(QGuiApplication::applicationDisplayName(),
                 QStringLiteral("Деление десятичных дробей"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("decimal-division-test"));
    }

    void theDefaultFontIsTheLayouts() {
        // QFontInfo describes the font that was matched, not the one asked for, so a face that is
        // not installed fails here instead of being silently substituted.
        const QFontInfo font(QApplication::font());
        const WindowLayout::Font& layout = WindowLayout::DefaultFont;
        QCOMPARE(font.family(),
                 layout.face == WindowLayout::Face::Serif ? SerifFace() : SansFace());
        QCOMPARE(font.pixelSize(), layout.pixelHeight);
        QVERIFY(!font.bold() && !font.italic());
    }

    // ctest runs this suite under LC_ALL=ru_RU.UTF-8 and under LC_ALL=en_US.UTF-8: Qt's own
    // texts, the entries' context menu and the message box's button, are in that language.
    void qtsOwnTextsAreInTheUsersLanguage() {
        const QByteArray locale = qgetenv("LC_ALL");
        // Any other locale must stop here: below, whatever is not Russian is held to the English
        // texts, and an unset LC_ALL reads as an empty string.
        QVERIFY2(locale.startsWith("ru") || locale.startsWith("en"),
                 "run with LC_ALL set to a Russian or an English locale");
        const bool russian = locale.startsWith("ru");
        QCOMPARE(QLocale::system().language(), russian ? QLocale::Russian : QLocale::English);

        QLineEdit entry;
        // The caller owns this menu. Declared after the entry, it is destroyed first, while the
        // entry still exists.
        std::unique_ptr<QMenu> menu(entry.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            // An action's text may carry its shortcut after a tab: "Cu&t\tCtrl+X" is reduced to
            // "Cu&t".
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
        const QStringList expected =
            russian ? QStringList{"&Отменить действие", "&Вырезать", "&Копировать", "В&ставить",
                                  "Выделить всё"}
                    : QStringList{"&Undo", "Cu&t", "&Copy", "&Paste", "Select All"};
        // Looks for each text instead of comparing lists, because the menu also holds separators
        // and further actions.
        for (const QString& text : expected) {
            QVERIFY2(texts.contains(text), qPrintable(texts.join(" | ")));
        }

        // Qt's Russian "OK" is the Latin one; its "Cancel" and "Close" are translated.
        QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("Ваша оценка 5"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Close);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(),
                 russian ? QStringLiteral("Отмена") : QStringLiteral("Cancel"));
        QCOMPARE(box.button(QMessageBox::Close)->text(),
                 russian ? QStringLiteral("Закрыть") : QStringLiteral("Close"));
    }

    void theWindowIconIsThe32PixelSixteenColourPicture() {
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
        const QImage image = icon.pixmap(32, 32).toImage();
        // QRgb includes alpha, so a transparent pixel counts as a colour apart from an opaque one.
        // The lower bound rules out a blank or two-tone picture.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                colours.insert(image.pixel(x, y));
            }
        }
        QVERIFY2(colours.size() > 2 && colours.size() <= 16,
                 qPrintable(QString::number(colours.size())));
    }

    // The program carries the icon's pixels built in; they are those of the icon file that
    // the desktop shows for it.
    void theWindowIconHasThePixelsOfTheIconFile() {
        // Both images are brought to ARGB32, so that pixel() values can be compared whatever
        // format each was stored in.
        const QImage file = QImage(QStringLiteral(":/decimal-division-test.png"))
                                .convertToFormat(QImage::Format_ARGB32);
        // Must precede the loops: an image that failed to load is null and 0 by 0, and the loops
        // would pass without comparing a pixel.
        QCOMPARE(file.size(), QSize(32, 32));
        const QImage shown = QApplication::windowIcon().pixmap(32, 32).toImage().convertToFormat(
            QImage::Format_ARGB32);
        QCOMPARE(shown.size(), file.size());
        for (int y = 0; y < file.height(); ++y) {
            for (int x = 0; x < file.width(); ++x) {
                QVERIFY2(shown.pixel(x, y) == file.pixel(x, y),
                         qPrintable(QStringLiteral("pixel %1, %2: %3 instead of %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(shown.pixel(x, y), 8, 16)
                                        .arg(file.pixel(x, y), 8, 16)));
            }
        }
    }

    // The error box is modal and holds up sendEvent until it is closed, so the timer that closes
    // it has to be running before the event is sent. It fires inside the box's own event loop.
    void anEscapedExceptionIsShownAndTheLoopGoesOn() {
        QString shown;
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll, &shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The cast gives null both when no modal widget is up and when it is of another type;
            // either way the next tick, 10 ms later, looks again.
            if (box == nullptr || !box->isVisible()) {
                return;
            }
            poll->stop();
            // Taken before accept(), which ends the box's loop and lets the blocked call return.
            shown = box->text();
            box->accept();
        });
        poll->start(10);

        ThrowingObject target;
        QEvent event(QEvent::User);
        // Starts as true, so the false checked below can only come from sendEvent: an event whose
        // handler threw is reported as not handled.
        bool handled = true;
        QVERIFY_THROWS_NO_EXCEPTION(handled = QApplication::sendEvent(&target, &event));
        QVERIFY(!handled);
        QCOMPARE(shown, QStringLiteral("сбой обработчика"));

        // A zero timer fires only once events are processed again, which shows that dispatching
        // still works after the exception.
        bool later = false;
        QTimer::singleShot(0, this, [&later] { later = true; });
        QTRY_VERIFY_WITH_TIMEOUT(later, WindowSystemWait);
    }
};

// Written out because QTEST_MAIN would create a plain QApplication, not the class under test. The
// application is built first and so outlives the test object.
int main(int argc, char** argv) {
    Application application(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "application_test.moc"
