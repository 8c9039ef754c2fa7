// The window in the desktop's own colours, light or dark: every text readable against its
// background before the start, while the test runs and after grading, as drawn on screen.
#include "window_fixture.h"

#include "colour_contrast_qt.h"
#include "time_left_label.h"
#include "window_style.h"

#include <QImage>
#include <QMap>
#include <QStyle>

// Builds the example window under a light and, where the style allows, two dark application
// palettes and measures the contrast between text and background. Each _data method hands its rows
// to AddPalettes, and each test sets the fetched palette before it builds the window. Contrast is
// taken in two ways: PaletteContrast reads the colours a widget's palette holds, while AsDrawn
// grabs the widget and finds them among its pixels. A text passes from 4.5:1 upwards. The
// application's palette is shared state, so init saves it and cleanup puts it back around each
// data row.
class WindowColoursTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void takesTheDesktopsColours_data();
    void takesTheDesktopsColours();
    void everyTextIsReadableBeforeAndAfterGrading_data();
    void everyTextIsReadableBeforeAndAfterGrading();
    void theTimeLeftIsReadableAndRedInTheLastMinute_data();
    void theTimeLeftIsReadableAndRedInTheLastMinute();

private:
    QPalette desktop_;
};

namespace {

// A dark desktop theme: `face` for windows and buttons, light text; its disabled texts are
// greyed as dark themes grey them.
QPalette DarkPalette(QColor window, QColor button, QColor base) {
    QPalette palette(QColor(0xee, 0xee, 0xec), window);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xec));
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, Qt::white);
    // setColor without a group writes the role for all groups, so these Disabled overrides have to
    // come after the general Text and Base above, which would otherwise overwrite them.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x70));
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    return palette;
}

// The column names and types must match the QFETCH calls in the tests.
void AddPalettes() {
    QTest::addColumn<QPalette>("desktop");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << QApplication::style()->standardPalette() << false;
    // Windows' own style draws the entries with the system's theme, white whatever the palette;
    // Qt 6.4 hands it no dark palette, so only the other styles meet dark desktops.
    if (QApplication::style()->name() == QLatin1String("windowsvista")) {
        return;
    }
    QTest::newRow("dark grey") << DarkPalette(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35),
                                              QColor(0x2d, 0x2d, 0x2d))
                               << true;
    // Button and window colour differ here, 0x5a5a60 against 0x202024, so takesTheDesktopsColours
    // can tell which of the two the form took; in the row above both are 0x353535.
    QTest::newRow("dark, lighter buttons")
        << DarkPalette(QColor(0x20, 0x20, 0x24), QColor(0x5a, 0x5a, 0x60), QColor(0x10, 0x10, 0x10))
        << true;
}

// A widget inside a disabled parent is disabled too, so after grading the entries are judged by
// their Disabled colours. Inactive counts as Active.
QPalette::ColorGroup GroupOf(const QWidget* widget) {
    return widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
}

// The colour a widget's text is drawn in and the colour behind it, as the widget has them.
double PaletteContrast(const QWidget* widget, QPalette::ColorRole text,
                       QPalette::ColorRole background) {
    const QPalette& palette = widget->palette();
    return ColourContrast::Ratio(palette.color(GroupOf(widget), text),
                                 palette.color(GroupOf(widget), background));
}

// The widget as drawn: its commonest colour is the background, and the pixel that stands out
// most from it is the core of a glyph.
struct Drawn {
    QColor background;
    QColor text;
    // The floor for the search in AsDrawn: if no colour has a ratio above 1, as in an image of a
    // single colour, text stays an invalid QColor.
    double contrast = 1;
    QList<QRgb> colours;
};

// Counts the pixels per colour first, then compares each colour with the background, which is
// known only once the first pass is over. RGB32 gives each pixel full alpha, so the colours can be
// compared exactly with QColor::rgb().
Drawn AsDrawn(QWidget* widget) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    Drawn drawn;
    int most = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        // On a tie the lowest colour value wins, because QMap iterates in key order and only a
        // larger count replaces the first.
        if (it.value() > most) {
            most = it.value();
            drawn.background = QColor(it.key());
        }
    }
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        const double contrast = ColourContrast::Ratio(QColor(it.key()), drawn.background);
        if (contrast > drawn.contrast) {
            drawn.contrast = contrast;
            drawn.text = QColor(it.key());
        }
    }
    drawn.colours = counts.keys();
    return drawn;
}

// The three strings fill %1 to %3 in one pass; the ratio then takes the marker that is left and is
// written with two decimals, as in 4.50:1.
QString Describe(QWidget* widget, const Drawn& drawn) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = label->text();
    } else if (auto* entry = qobject_cast<QLineEdit*>(widget)) {
        text = entry->text();
    }
    return QStringLiteral("«%1»: %2 on %3 is %4:1")
        .arg(text, drawn.text.name(), drawn.background.name())
        .arg(drawn.contrast, 0, 'f', 2);
}

bool IsVerdict(const TForm1& form, const QWidget* widget) {
    for (const TForm1::RowControls& row : form.Rows) {
        if (widget == row.verdict) {
            return true;
        }
    }
    return false;
}

// Indexed by row from 0, with the decimal comma of the window's Russian locale. Row 0 is right
// (16,1 : 7 = 2,3), row 1 is graded wrong, and row 3 stays empty, so both verdicts appear.
const QStringList SomeRightAnswers = {"2,3",  "10,6", "173,1", "",    "1,731",
                                      "0,37", "3,5",  "3,4",   "3,7", "5"};

} // namespace

void WindowColoursTest::init() {
    desktop_ = QApplication::palette();
}

void WindowColoursTest::cleanup() {
    QApplication::setPalette(desktop_);
}

void WindowColoursTest::takesTheDesktopsColours_data() {
    AddPalettes();
}

// The background is the desktop's button face and the text its window text, not a fixed grey
// and black.
void WindowColoursTest::takesTheDesktopsColours() {
    QFETCH(QPalette, desktop);
    QApplication::setPalette(desktop);
    ExampleWindow window;
    const QPalette& form = window.form->palette();
    // The Disabled group matters as well, since grading disables the group box.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(form.color(group, QPalette::Window), desktop.color(QPalette::Button));
        QCOMPARE(form.color(group, QPalette::WindowText), desktop.color(QPalette::WindowText));
    }
    QCOMPARE(AsDrawn(window.form->Label4).background, desktop.color(QPalette::Button));
}

void WindowColoursTest::everyTextIsReadableBeforeAndAfterGrading_data() {
    AddPalettes();
}

void WindowColoursTest::everyTextIsReadableBeforeAndAfterGrading() {
    QFETCH(QPalette, desktop);
    QFETCH(bool, dark);
    QApplication::setPalette(desktop);
    ExampleWindow window;
    TForm1& form = *window.form;

    // Searches the form anew on each call, so labels that have appeared or been filled since the
    // last stage are included. A failed check returns from the lambda alone: it is recorded, and
    // the test goes on to its next stage.
    auto checkEveryText = [&form, dark](const char* when) {
        QList<QWidget*> texts;
        for (auto* label : form.findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty()) {
                texts << label;
            }
        }
        // Entries are taken even while hidden, because grab() renders a hidden widget too.
        for (auto* entry : form.findChildren<QLineEdit*>()) {
            texts << entry;
        }
        QVERIFY(!texts.isEmpty());
        for (QWidget* widget : texts) {
            const Drawn drawn = AsDrawn(widget);
            const QString what = QStringLiteral("%1, %2").arg(when, Describe(widget, drawn));
            if (auto* entry = qobject_cast<QLineEdit*>(widget)) {
                QVERIFY2(PaletteContrast(entry, QPalette::Text, QPalette::Base) >= 4.5,
                         qPrintable(what));
                // An empty entry has no glyphs to measure, so its palette check above has to do.
                if (entry->text().isEmpty()) {
                    continue;
                }
            } else if (IsVerdict(form, widget) && !dark) {
                // The layout's own green and red where the background is light.
                const QColor fixed = static_cast<QLabel*>(widget)->text() == "Верно!"
                                         ? WindowStyle::Green
                                         : WindowStyle::Red;
                // On a light desktop the exact colour must be among the drawn pixels, and the 4.5
                // limit is not applied. On a dark one a verdict takes the branch below and must
                // reach 4.5 like other labels.
                QVERIFY2(drawn.colours.contains(fixed.rgb()), qPrintable(what));
                continue;
            } else {
                QVERIFY2(PaletteContrast(widget, QPalette::WindowText, QPalette::Window) >= 4.5,
                         qPrintable(what));
            }
            QVERIFY2(drawn.contrast >= 4.5, qPrintable(what));
        }
    };

    checkEveryText("before the start");
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    for (int row = 0; row < 10; ++row) {
        QTest::mouseClick(window.Entry(row), Qt::LeftButton);
        QTest::keyClicks(window.Entry(row), SomeRightAnswers[row]);
    }
    checkEveryText("while the test runs");
    const MessageSeen seen = window.PressDoneAndCloseTheMessage();
    QVERIFY(seen.seen);
    // Makes sure that the last stage really measures disabled colours.
    QVERIFY(!form.GroupBox1->isEnabled());
    checkEveryText("after grading");

    // Verdicts keep their hue when they are lightened for a dark background.
    const QColor right =
        form.Rows[0].verdict->palette().color(QPalette::Disabled, QPalette::WindowText);
    const QColor wrong =
        form.Rows[1].verdict->palette().color(QPalette::Disabled, QPalette::WindowText);
    QCOMPARE(form.Rows[0].verdict->text(), QStringLiteral("Верно!"));
    QCOMPARE(form.Rows[1].verdict->text(), QStringLiteral("Ошибка!"));
    // Compares channels instead of an exact colour, so the check holds for any lightness as long
    // as green, or red below, stays the strongest.
    QVERIFY2(right.green() > right.red() && right.green() > right.blue(), qPrintable(right.name()));
    QVERIFY2(wrong.red() > wrong.green() && wrong.red() > wrong.blue(), qPrintable(wrong.name()));
    if (!dark) {
        QCOMPARE(right, WindowStyle::Green);
        QCOMPARE(wrong, WindowStyle::Red);
    }
}

void WindowColoursTest::theTimeLeftIsReadableAndRedInTheLastMinute_data() {
    AddPalettes();
}

void WindowColoursTest::theTimeLeftIsReadableAndRedInTheLastMinute() {
    QFETCH(QPalette, desktop);
    QFETCH(bool, dark);
    QApplication::setPalette(desktop);
    ExampleWindow window;
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    TimeLeftLabel* label = form.LabelTimeLeft;
    QVERIFY(label->isVisible());
    QCOMPARE(label->palette().color(QPalette::WindowText), desktop.color(QPalette::WindowText));
    QVERIFY(AsDrawn(label).contrast >= 4.5);

    // Sets the last-minute state directly instead of waiting nine minutes. No event loop runs
    // before the checks below, so the window's ticker cannot replace the text in between.
    label->SetTimeLeft(QStringLiteral("Осталось: 0:59"), true);
    const QColor red = label->palette().color(QPalette::WindowText);
    const Drawn drawn = AsDrawn(label);
    // The red may be lightened on a dark desktop, so only its contrast and hue are checked there;
    // a light desktop must show the exact red.
    if (dark) {
        QVERIFY2(drawn.contrast >= 4.5, qPrintable(Describe(label, drawn)));
        QVERIFY(red.red() > red.green() && red.red() > red.blue());
    } else {
        QCOMPARE(red, WindowStyle::Red);
        QVERIFY2(drawn.colours.contains(WindowStyle::Red.rgb()), qPrintable(red.name()));
    }
    // Going back above a minute must restore the desktop's text colour: the red may not stick to
    // the label.
    label->SetTimeLeft(QStringLiteral("Осталось: 1:01"), false);
    QCOMPARE(label->palette().color(QPalette::WindowText), desktop.color(QPalette::WindowText));
}

QTEST_MAIN(WindowColoursTest)
#include "window_colours_test.moc"
