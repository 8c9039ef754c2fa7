// Contrast as accessibility guidelines measure it, and the verdict colours chosen from it.
#include "colour_contrast_qt.h"
#include "window_style.h"

#include <QTest>

// First pins Ratio to known values, then relies on it to judge what OnBackground returns over a
// wide set of backgrounds.
class ColourContrastTest : public QObject {
    Q_OBJECT

private slots:
    void ratio_data();
    void ratio();
    void fixedColoursStayOnLightAndBecomeReadableOnDark();
};

void ColourContrastTest::ratio_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // Published values of the guidelines' formula.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    // The same pair swapped: the ratio must not depend on which colour is the text.
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("equal colours") << QColor(0x35, 0x35, 0x35) << QColor(0x35, 0x35, 0x35) << 1.0;
    QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("green on white") << WindowStyle::Green << QColor(Qt::white) << 5.14;
    QTest::newRow("red on white") << WindowStyle::Red << QColor(Qt::white) << 4.00;
    QTest::newRow("black on #353535") << QColor(Qt::black) << QColor(0x35, 0x35, 0x35) << 1.71;
}

void ColourContrastTest::ratio() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // The expected values have two decimals, so half a unit of the last one is allowed: 4.54
    // accepts results between 4.535 and 4.545.
    QVERIFY2(qAbs(ColourContrast::Ratio(a, b) - ratio) < 0.005,
             qPrintable(QString::number(ColourContrast::Ratio(a, b))));
}

// Over every background on a grid of 16 levels per channel, and every grey.
void ColourContrastTest::fixedColoursStayOnLightAndBecomeReadableOnDark() {
    QList<QColor> backgrounds;
    // 255 is 15 times 17, so each channel takes 0, 17, ... 255, both ends included: 4096 colours.
    // The loop below adds 256 greys, 16 of which repeat grid colours.
    for (int r = 0; r < 256; r += 17) {
        for (int g = 0; g < 256; g += 17) {
            for (int b = 0; b < 256; b += 17) {
                backgrounds << QColor(r, g, b);
            }
        }
    }
    for (int grey = 0; grey < 256; ++grey) {
        backgrounds << QColor(grey, grey, grey);
    }
    // Counts pairs of colour and dark background. Were IsDark to answer false throughout, the
    // readability checks would all be skipped, and the check after the loops catches that.
    int dark = 0;
    for (const QColor& background : backgrounds) {
        for (const QColor& fixed : {WindowStyle::Green, WindowStyle::Red}) {
            const QColor shown = ColourContrast::OnBackground(fixed, background);
            const QString what =
                QStringLiteral("%1 on %2 → %3").arg(fixed.name(), background.name(), shown.name());
            // On a light background the colour has to stay exactly as it is, whatever its ratio,
            // so none is asked for here.
            if (!ColourContrast::IsDark(background)) {
                QVERIFY2(shown == fixed, qPrintable(what));
                continue;
            }
            ++dark;
            QVERIFY2(ColourContrast::Ratio(shown, background) >= ColourContrast::ReadableRatio,
                     qPrintable(what));
            // With as little white as gives that: one step less is not readable.
            int step = 0;
            // Recovers the step from the resulting colour. If no step matches, the loop ends at
            // WhiteSteps + 1 and the next check fails. The first match is taken, so the step
            // before it is a different colour.
            while (step <= ColourContrast::WhiteSteps &&
                   ColourContrast::MixedWithWhite(fixed, step) != shown) {
                ++step;
            }
            QVERIFY2(step <= ColourContrast::WhiteSteps,
                     qPrintable(what + QStringLiteral(": not the colour mixed with white")));
            // For a match at step 5, step 4 must fall short of ReadableRatio. Step 0 has no step
            // before it to compare.
            QVERIFY2(step == 0 ||
                         ColourContrast::Ratio(ColourContrast::MixedWithWhite(fixed, step - 1),
                                               background) < ColourContrast::ReadableRatio,
                     qPrintable(what + QStringLiteral(": more white than it needs")));
            // Lightened, not recoloured: the fixed colour's strongest channel stays so.
            const bool green = fixed == WindowStyle::Green;
            // Ties are allowed, since mixing with white brings the channels together until, at
            // pure white, all three are equal.
            const int own = green ? shown.green() : shown.red();
            QVERIFY2(own >= shown.blue() && own >= (green ? shown.red() : shown.green()),
                     qPrintable(what));
        }
    }
    QVERIFY(dark > 0);
    // Fixed points for the dark and light sides, independent of the loops, which take IsDark's
    // answer as given.
    QVERIFY(ColourContrast::IsDark(QColor(0x35, 0x35, 0x35)));
    QVERIFY(!ColourContrast::IsDark(QColor(0xef, 0xef, 0xef)));
}

// Colours are plain values and no widget is made, so no application object is needed.
QTEST_APPLESS_MAIN(ColourContrastTest)
#include "colour_contrast_test.moc"
