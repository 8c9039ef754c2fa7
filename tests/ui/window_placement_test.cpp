// Where the window's frame goes on the screens classrooms have: at its own place where the whole
// frame fits the screen's available area, moved just so far that it does where it would not.
#include "window_placement.h"

#include <QTest>

#include <cmath>

namespace {

// The window's own place and its client size, at 96 dots per inch.
constexpr QPoint Place{331, 164};
constexpr QSize Client{553, 489};

// A screen of `width` × `height` device pixels at `scale`, in the device-independent pixels the
// window is placed in, as Qt rounds them; `panel` device pixels along its bottom are taken.
QRect Available(int width, int height, double scale, int panel = 0) {
    return {0, 0, static_cast<int>(std::lround(width / scale)),
            static_cast<int>(std::lround((height - panel) / scale))};
}

// The client area framed as a window manager frames it: 1-pixel sides, a 20-pixel title bar
// and a 5-pixel bottom edge, in device pixels.
QRect Frame(QPoint topLeft, double scale) {
    const auto pixels = [scale](int device) {
        return static_cast<int>(std::lround(device / scale));
    };
    return {topLeft, Client + QSize(2 * pixels(1), pixels(20) + pixels(5))};
}

} // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void screensOfClassrooms_data();
    void screensOfClassrooms();
    void everyAreaFromOnePixelUp();
};

void WindowPlacementTest::screensOfClassrooms_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPoint>("placed");

    // Nothing moves where the frame fits.
    QTest::newRow("1280x1024") << Available(1280, 1024, 1) << 1.0 << Place;
    QTest::newRow("1920x1080") << Available(1920, 1080, 1) << 1.0 << Place;
    QTest::newRow("1920x1080 at 1.25") << Available(1920, 1080, 1.25) << 1.25 << Place;
    // The frame's right and bottom edges just on the area's: it fits.
    QTest::newRow("an area just large enough") << QRect(0, 0, 331 + 555, 164 + 514) << 1.0 << Place;
    // Too low: up, to the area's bottom edge.
    QTest::newRow("1024x600 netbook") << Available(1024, 600, 1) << 1.0 << QPoint(331, 600 - 514);
    QTest::newRow("1024x600 netbook, 32-pixel panel")
        << Available(1024, 600, 1, 32) << 1.0 << QPoint(331, 568 - 514);
    // 1093 × 614 at 1.25: too low.
    QTest::newRow("1366x768 at 1.25")
        << Available(1366, 768, 1.25) << 1.25 << QPoint(331, 614 - (489 + 16 + 4));
    // 853 × 683 at 1.5 (Xft.dpi 144): too far right, low enough.
    QTest::newRow("1280x1024 at 1.5")
        << Available(1280, 1024, 1.5) << 1.5 << QPoint(853 - (553 + 2), 164);
    // 960 × 540 at 2: too low.
    QTest::newRow("1920x1080 at 2")
        << Available(1920, 1080, 2) << 2.0 << QPoint(331, 540 - (489 + 10 + 3));
    // Larger than the area: against its top-left corner.
    QTest::newRow("800x480, frame taller and 800 wide")
        << Available(800, 480, 1) << 1.0 << QPoint(800 - 555, 0);
    QTest::newRow("500x400, frame wider and taller") << Available(500, 400, 1) << 1.0 << QPoint();
    // An area not at the screen's origin (a panel on the left and at the top).
    QTest::newRow("1024x600, panels left and top")
        << QRect(48, 24, 1024 - 48, 600 - 24) << 1.0 << QPoint(331, 600 - 514);
    // A second screen right of the first: the window's place is on the first.
    QTest::newRow("beside a 1920x1080, frame left of the area")
        << QRect(1920, 0, 1024, 768) << 1.0 << QPoint(1920, 164);
}

void WindowPlacementTest::screensOfClassrooms() {
    QFETCH(QRect, available);
    QFETCH(double, scale);
    QFETCH(QPoint, placed);
    const QRect frame = Frame(Place, scale);
    QCOMPARE(PlaceFrame(frame, available), placed);
    const QRect moved(placed, frame.size());
    if (frame.width() <= available.width() && frame.height() <= available.height()) {
        QVERIFY(available.contains(moved));
    }
}

// For every area from 1 × 1 to 1100 × 1100 pixels, at the origin and offset: the frame lands
// inside the area where it can; it stays where it is along an axis on which it lies inside the
// area, and moves onto the area's nearest edge along one on which it does not; where it is
// larger than the area it stands at the area's left or top.
void WindowPlacementTest::everyAreaFromOnePixelUp() {
    const QRect frame = Frame(Place, 1);
    struct Axis {
        int start, length, low, room, placed;
    };
    const auto checkAxis = [](const Axis& a) {
        if (a.length > a.room) {
            return a.placed == a.low;
        }
        const bool inside = a.start >= a.low && a.start + a.length <= a.low + a.room;
        if (a.placed < a.low || a.placed + a.length > a.low + a.room) {
            return false;
        }
        if (inside) {
            return a.placed == a.start;
        }
        return a.placed == (a.start < a.low ? a.low : a.low + a.room - a.length);
    };
    for (const QPoint origin : {QPoint(0, 0), QPoint(400, 200), QPoint(-700, -300)}) {
        for (int width = 1; width <= 1100; ++width) {
            for (int height = 1; height <= 1100; ++height) {
                const QRect available(origin, QSize(width, height));
                const QPoint placed = PlaceFrame(frame, available);
                const bool right = available.contains(frame)
                                       ? placed == frame.topLeft()
                                       : checkAxis({frame.left(), frame.width(), available.left(),
                                                    width, placed.x()}) &&
                                             checkAxis({frame.top(), frame.height(),
                                                        available.top(), height, placed.y()});
                if (!right) {
                    QFAIL(qPrintable(QStringLiteral("area %1, %2, %3 x %4: frame placed at %5, %6")
                                         .arg(origin.x())
                                         .arg(origin.y())
                                         .arg(width)
                                         .arg(height)
                                         .arg(placed.x())
                                         .arg(placed.y())));
                }
            }
        }
    }
}

QTEST_APPLESS_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
