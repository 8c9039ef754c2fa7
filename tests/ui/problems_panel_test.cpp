// The problems panel's frame shows whole, all four lines of it, at every display scale.
#include "problems_panel.h"
#include "window_fixture.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cmath>
#include <cstdlib>

class ProblemsPanelTest : public QObject {
    Q_OBJECT

private slots:
    void frameEndsInsideThePanelAtEveryScale();
    void frameEndsInsideAnyPanelAtTheStandardScales();
    void everyFrameLineIsOnScreen();
};

namespace {

struct Fit {
    bool inside = false;
    bool atTheBottom = false;
    int trim = 0;
};

// Whether the trimmed frame ends inside the panel's device rows, and near enough to their end
// that its bottom line is where the panel ends.
Fit Check(int panelTop, int panelHeight, int frameTop, double scale) {
    const int frameHeight = panelHeight - frameTop;
    Fit fit;
    fit.trim = PanelFrame::BottomTrim(panelTop, panelHeight, frameTop, frameHeight, scale);
    const int bottom = PanelFrame::DeviceEnd(panelTop, panelHeight, scale);
    const int end = PanelFrame::DeviceEnd(panelTop + frameTop, frameHeight - fit.trim, scale);
    fit.inside = end <= bottom;
    fit.atTheBottom = end > bottom - scale - 1;
    const int untrimmed = PanelFrame::DeviceEnd(panelTop + frameTop, frameHeight, scale);
    // Nothing is taken off a frame that fits as it is.
    if (untrimmed <= bottom && fit.trim != 0) {
        fit.inside = false;
    }
    return fit;
}

} // namespace

// The panel as the window has it (168 from the top, 273 high) with any frame top a style could
// give it, at every scale Windows lets one set (100 % to 500 %, by the percent).
void ProblemsPanelTest::frameEndsInsideThePanelAtEveryScale() {
    for (int percent = 100; percent <= 500; ++percent) {
        for (int frameTop = 0; frameTop <= 40; ++frameTop) {
            const Fit fit = Check(168, 273, frameTop, percent / 100.0);
            if (!fit.inside || !fit.atTheBottom || fit.trim > 1) {
                QFAIL(qPrintable(QStringLiteral("at %1 %, frame top %2: trim %3, inside %4, at "
                                                "the bottom %5")
                                     .arg(percent)
                                     .arg(frameTop)
                                     .arg(fit.trim)
                                     .arg(fit.inside)
                                     .arg(fit.atTheBottom)));
            }
        }
    }
}

// Any panel place and height at the scales Windows offers by default (100 % to 500 % in 25 %
// steps).
void ProblemsPanelTest::frameEndsInsideAnyPanelAtTheStandardScales() {
    int trimmed = 0;
    for (int percent = 100; percent <= 500; percent += 25) {
        for (int panelTop = 0; panelTop < 256; ++panelTop) {
            for (int panelHeight = 16; panelHeight < 272; ++panelHeight) {
                for (int frameTop = 0; frameTop < 16; ++frameTop) {
                    const Fit fit = Check(panelTop, panelHeight, frameTop, percent / 100.0);
                    trimmed += fit.trim;
                    if (!fit.inside || !fit.atTheBottom || fit.trim > 1) {
                        QFAIL(qPrintable(QStringLiteral("at %1 %, panel %2 + %3, frame top %4")
                                             .arg(percent)
                                             .arg(panelTop)
                                             .arg(panelHeight)
                                             .arg(frameTop)));
                    }
                }
            }
        }
    }
    // The roundings do overflow at some fractional scales: the trim is no dead code.
    QVERIFY(trimmed > 0);
}

namespace {

// How much of a run of pixels differs from the window's background.
double DrawnShare(const QImage& image, QPoint from, QPoint step, int count, QRgb background) {
    int drawn = 0;
    for (int i = 0; i < count; ++i) {
        const QPoint p = from + step * i;
        if (image.pixel(p) != background) {
            ++drawn;
        }
    }
    return static_cast<double>(drawn) / count;
}

// Whether one of `lines` parallel runs is drawn nearly all along.
bool AnyLineDrawn(const QImage& image, QPoint from, QPoint across, QPoint along, int lines,
                  int length, QRgb background) {
    for (int i = 0; i < lines; ++i) {
        if (DrawnShare(image, from + across * i, along, length, background) >= 0.9) {
            return true;
        }
    }
    return false;
}

} // namespace

// The window as the screen shows it, after the start: each of the frame's four lines is there,
// within the panel's last device pixels on its side.
void ProblemsPanelTest::everyFrameLineIsOnScreen() {
    ExampleWindow window;
    TForm1& form = *window.form;
    // Enlarged, the window at its place would reach past the test screen's edge, where a grab
    // sees nothing; its own pixels do not depend on where it is.
    form.move(form.screen()->availableGeometry().topLeft());
    form.Button1Click();
    QVERIFY(form.GroupBox1->isVisible());
    QTest::qWait(300); // the panel paints

    const double scale = form.devicePixelRatio();
    // Under Wine the suite also runs in prefixes set to other display resolutions (LogPixels);
    // the scale they must give is handed in.
    if (const char* expected = std::getenv("DDT_EXPECTED_SCALE")) {
        QCOMPARE(scale, std::atof(expected));
    }
    QImage shot = form.screen()->grabWindow(form.winId()).toImage();
#ifndef Q_OS_WIN
    // The offscreen platform grabs its windows at their logical size; there the window's own
    // rendering at its scale stands in.
    if (shot.size() == form.size() && scale != 1.0) {
        shot = form.grab().toImage();
    }
#endif
    QVERIFY(!shot.isNull());

    const QRect panel = form.GroupBox1->geometry();
    const int left = static_cast<int>(std::lround(panel.left() * scale));
    const int top = static_cast<int>(std::lround(panel.top() * scale));
    const int right = PanelFrame::DeviceEnd(panel.left(), panel.width(), scale);
    const int bottom = PanelFrame::DeviceEnd(panel.top(), panel.height(), scale);
    QVERIFY2(shot.width() >= right && shot.height() >= bottom,
             qPrintable(QStringLiteral("a shot of %1 x %2").arg(shot.width()).arg(shot.height())));
    // Below the panel, left of "Готово!": nothing but the window.
    const QRgb background = shot.pixel(static_cast<int>(10 * scale), bottom + 2);
    const int edge = static_cast<int>(std::ceil(scale)) + 2; // where a line may fall
    const int width = right - left - 2 * (edge + 8);
    const int height = bottom - top - static_cast<int>(24 * scale);

    QVERIFY2(AnyLineDrawn(shot, {left + edge + 8, bottom - edge}, {0, 1}, {1, 0}, edge, width,
                          background),
             "no bottom line");
    QVERIFY2(AnyLineDrawn(shot, {left, top + static_cast<int>(16 * scale)}, {1, 0}, {0, 1}, edge,
                          height, background),
             "no left line");
    QVERIFY2(AnyLineDrawn(shot, {right - edge, top + static_cast<int>(16 * scale)}, {1, 0}, {0, 1},
                          edge, height, background),
             "no right line");
    // The top line right of the title (beside it or under it, as the style has it).
    const int titleEnd = right - static_cast<int>(80 * scale);
    QVERIFY2(AnyLineDrawn(shot, {titleEnd, top}, {0, 1}, {1, 0}, static_cast<int>(24 * scale),
                          right - edge - 4 - titleEnd, background),
             "no top line");
}

QTEST_MAIN(ProblemsPanelTest)
#include "problems_panel_test.moc"
