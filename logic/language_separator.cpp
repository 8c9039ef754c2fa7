#include "language_separator.h"

#include <cstddef>

namespace {

// The languages that write a point, and the regions of a language that write otherwise than it:
// each lower-case tag after a space, followed by its separator. The longest run of a tag's first
// subtags found decides; a tag none of whose runs is found writes ",".
constexpr std::string_view Tags =
    " en. zh. ja. ko. th. he. iw. hi. bn. gu. kn. ml. mr. pa. ta. te. ur. ne. si. my. ms. fil. tl."
    " ga. mt. cy. sw. mn. ug. am. zu. xh. ha. ig. yo. yue. de-ch. de-li. it-ch. es-419. es-mx."
    " es-us. es-pr. es-do. es-gt. es-hn. es-ni. es-pa. es-sv. es-pe. en-za,";

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c == '_' ? '-' : c;
}

// The separator `Tags` gives `tag` (read in lower case with '_' for '-'), or 0.
char Listed(std::string_view tag) {
    for (std::size_t at = 0; at + tag.size() + 1 < Tags.size(); ++at) {
        std::size_t i = 0;
        while (i < tag.size() && Tags[at + 1 + i] == Lower(tag[i])) {
            ++i;
        }
        const char after = Tags[at + 1 + i];
        if (Tags[at] == ' ' && i == tag.size() && (after == '.' || after == ',')) {
            return after;
        }
    }
    return 0;
}

} // namespace

std::string_view DecimalSeparatorOf(std::string_view languageTag) {
    // The whole tag, then without its last subtag, and so on.
    for (std::string_view tag = languageTag; !tag.empty() && tag.find(' ') == tag.npos;) {
        if (const char separator = Listed(tag)) {
            return separator == '.' ? "." : ",";
        }
        std::size_t last = tag.size() - 1;
        while (last > 0 && Lower(tag[last]) != '-') {
            --last;
        }
        tag = tag.substr(0, last);
    }
    return ",";
}
