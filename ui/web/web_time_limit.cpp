#include "web_time_limit.h"

#include <emscripten.h>

#include <utility>
#include <vector>

namespace {

std::vector<std::function<void()>>& WakeUps() {
    static std::vector<std::function<void()>> wakeUps;
    return wakeUps;
}

} // namespace

// The worker's source is a text of its own, so that the page needs no further file.
// clang-format off
EM_JS(void, StartPageWakeUps, (int periodMilliseconds), {
    const source = "setInterval(function () { postMessage(0); }, " + periodMilliseconds + ");";
    const url = URL.createObjectURL(new Blob([source], {type: "text/javascript"}));
    const worker = new Worker(url);
    worker.onmessage = function() { Module["_ddt_page_wake_up"](); };
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void ddt_page_wake_up() {
    for (const auto& wakeUp : WakeUps()) {
        wakeUp();
    }
}

void OnPageWakeUp(std::function<void()> wakeUp) {
    if (WakeUps().empty()) {
        StartPageWakeUps(250);
    }
    WakeUps().push_back(std::move(wakeUp));
}
