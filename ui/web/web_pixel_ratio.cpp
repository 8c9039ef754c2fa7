#include "web_pixel_ratio.h"

#include "web_time_limit.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <emscripten/html5.h>

namespace {

void RedrawWindows() {
    for (QWindow* window : QApplication::topLevelWindows()) {
        // QWindow skips a geometry it already has; its platform window does not.
        if (window->isVisible() && window->handle() != nullptr) {
            window->handle()->setGeometry(window->handle()->geometry());
        }
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        widget->update();
    }
}

} // namespace

// Browsers tell of a new ratio through a media query's change, which emulated devices never
// send: the ratio is read at each of the page's wake-ups instead.
void RedrawOnPixelRatioChange() {
    OnPageWakeUp([ratio = emscripten_get_device_pixel_ratio()]() mutable {
        const double now = emscripten_get_device_pixel_ratio();
        if (now != ratio) {
            ratio = now;
            RedrawWindows();
        }
    });
}
