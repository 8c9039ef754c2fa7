#include "web_fit.h"

#include <QByteArray>
#include <QtGlobal>

#include <emscripten.h>

// Sizes the window's element for the scale and returns the scale.
// clang-format off
EM_JS(double, ScaleForDevice, (), {
    const screen = document.getElementById("screen");
    if (!screen || !window.matchMedia || !matchMedia("(pointer: coarse)").matches) {
        return 1;
    }
    const width = screen.offsetWidth;
    const height = screen.offsetHeight;
    const view = document.documentElement.clientWidth;
    const scale = Math.max(1, Math.floor(view / width * 100) / 100);
    screen.style.width = Math.floor(width * scale) + "px";
    screen.style.height = Math.floor(height * scale) + "px";
    window.ddtFingerPage = true;
    return scale;
});

// Qt's window elements take every touch for themselves (touch-action: none): on a finger's
// page a drag pans the page instead, and a tap still reaches the window.
EM_JS(void, LetDragsPan, (), {
    const host = document.querySelector("#screen > div");
    if (!window.ddtFingerPage || !host || !host.shadowRoot) {
        return;
    }
    const style = document.createElement("style");
    style.textContent = ".qt-screen div { touch-action: manipulation; }";
    host.shadowRoot.appendChild(style);
});
// clang-format on

void LetDragsPanThePage() {
    LetDragsPan();
}

void FitWindowToDevice() {
    const double scale = ScaleForDevice();
    if (scale > 1) {
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale, 'f', 2));
    }
}
