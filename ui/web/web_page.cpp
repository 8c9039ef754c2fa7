/*
 * Adds the time check before the mirroring, so each wake-up mirrors the window as the check leaves
 * it; `form` must outlive the wake-ups.
 */
#include "web_page.h"

#include "tform1.h"
#include "web_text_mirror.h"
#include "web_time_limit.h"

#include <chrono>

void PutIntoPage(TForm1& form) {
    form.setWindowFlag(Qt::FramelessWindowHint);
    form.move(0, 0);
    OnPageWakeUp([&form] { form.CheckTimeLimit(std::chrono::steady_clock::now()); });
    OnPageWakeUp(MirrorWindowTexts);
}
