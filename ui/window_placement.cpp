#include "window_placement.h"

#include <QEvent>
#include <QObject>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The start of a span of `length` inside [low, low + room): `start` where it fits, else the
// nearest start that fits, else `low`.
int PlaceSpan(int start, int length, int low, int room) {
    if (length >= room) {
        return low;
    }
    return std::clamp(start, low, low + room - length);
}

// Waits for the window's first paint, which comes once the window manager has put its frame
// around it, and places the frame after that paint.
class FramePlacer : public QObject {
public:
    explicit FramePlacer(QWidget& window)
        : QObject(&window)
        , window_(window) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Paint) {
            window_.removeEventFilter(this);
            QMetaObject::invokeMethod(this, &FramePlacer::Place, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Place() {
        const QRect frame = window_.frameGeometry();
        const QPoint place = PlaceFrame(frame, window_.screen()->availableGeometry());
        if (place != frame.topLeft()) {
            window_.move(place); // a window's position is its frame's
        }
        deleteLater();
    }

    QWidget& window_;
};

} // namespace

QPoint PlaceFrame(const QRect& frame, const QRect& available) {
    if (available.contains(frame)) {
        return frame.topLeft();
    }
    return {PlaceSpan(frame.left(), frame.width(), available.left(), available.width()),
            PlaceSpan(frame.top(), frame.height(), available.top(), available.height())};
}

void KeepFrameOnScreen(QWidget& window) {
    new FramePlacer(window);
}
