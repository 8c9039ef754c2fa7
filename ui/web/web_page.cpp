#include "web_page.h"

#include "tform1.h"
#include "web_fit.h"
#include "web_pixel_ratio.h"
#include "web_session.h"
#include "web_text_mirror.h"
#include "web_time_limit.h"

#include <emscripten.h>

#include <chrono>

// Qt types through a hidden input of its own, which a tap on an entry focuses: the on-screen
// keyboards open for it. It asks for the keyboard with digits and the separator, and for no
// corrections or capitals, which would change a number as it is typed.
// clang-format off
EM_JS(void, AskForDecimalKeyboard, (), {
    Array.prototype.forEach.call(document.body.querySelectorAll("input"), function(input) {
        if (input.closest("#screen")) {
            return;
        }
        input.inputMode = "decimal";
        input.setAttribute("autocomplete", "off");
        input.setAttribute("autocorrect", "off");
        input.setAttribute("autocapitalize", "off");
        input.spellcheck = false;
    });
});
// clang-format on

void PutIntoPage(TForm1& form) {
    form.setWindowFlag(Qt::FramelessWindowHint);
    form.move(0, 0);
    KeepTestAcrossReloads(form);
    OnPageWakeUp([&form] { form.CheckTimeLimit(std::chrono::steady_clock::now()); });
    OnPageWakeUp(MirrorWindowTexts);
    AskForDecimalKeyboard();
    RedrawOnPixelRatioChange();
    LetDragsPanThePage();
}
