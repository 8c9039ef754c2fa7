/*
 * Matches the page address's lang parameter, lowercased in the script, against "ru" and "en"; a
 * missing or different value falls through to the system locale.
 */
#include "web_locale.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

// clang-format off
EM_JS(char*, PageLanguage, (), {
    const language = new URLSearchParams(location.search).get("lang") || "";
    return stringToNewUTF8(language.toLowerCase());
});
// clang-format on

QLocale PageLocale() {
    char* chosen = PageLanguage();
    const std::string language(chosen);
    // stringToNewUTF8 allocates with malloc, so the copy is made first.
    std::free(chosen);
    if (language == "ru") {
        return QLocale(QLocale::Russian, QLocale::Russia);
    }
    if (language == "en") {
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
    return QLocale::system();
}
