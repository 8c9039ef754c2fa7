// Writes the web page's window from the window's own layout (window_layout.h), which the desktop
// window is built from too: the markup of every control into the page's template, a style sheet
// with every place, size and face, and the letters each face must carry.
//
//     make_page TEMPLATE_HTML TEMPLATE_CSS OUT_DIR [FILE_WITH_MORE_TEXTS...]
//
// Writes OUT_DIR/index.html (the template with @WINDOW@ and @NAME@ replaced), OUT_DIR/window.css
// (the template followed by the layout's rules), OUT_DIR/serif.letters and OUT_DIR/sans.letters
// (code points for pyftsubset's --unicodes) and OUT_DIR/layout.json (the layout, which the page's
// suites compare the page with). The files after OUT_DIR are the page's scripts: their
// texts, shown in the sans face, count among its letters.
#include "colour_contrast.h"
#include "grading.h"
#include "test_sheet.h"
#include "web/utf8.h"
#include "window_layout.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace {

namespace Layout = WindowLayout;

// The most an answer field takes: several times the longest quotient the test asks (at most 15
// significant digits), so that a paste of a whole text cannot make the running record too big
// for the tab's storage.
constexpr int EntryMaxLength = 40;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void AddLetters(std::set<char32_t>& letters, std::string_view utf8) {
    for (const char32_t c : Utf32(utf8)) {
        if (c >= 0x20) {
            letters.insert(c);
        }
    }
}

std::string Unicodes(const std::set<char32_t>& letters) {
    std::string out;
    for (const char32_t c : letters) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        out += out.empty() ? "" : ",";
        out += code;
    }
    return out + "\n";
}

const char* FaceName(Layout::Face face) {
    return face == Layout::Face::Serif ? "var(--serif)" : "var(--sans)";
}

std::string Hex(const Layout::Rgb& colour) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return hex;
}

// A rule placing a control: left and top always; width and height for the controls of a fixed
// size, the line's height for the labels, which size themselves to their text.
std::string PlaceRule(const std::string& id, const Layout::Box& box, const Layout::Font& font,
                      bool fixedSize) {
    std::ostringstream rule;
    rule << '#' << id << "{left:" << box.left << "px;top:" << box.top << "px;";
    if (fixedSize) {
        rule << "width:" << box.width << "px;height:" << box.height << "px;";
    }
    rule << "font-family:" << FaceName(font.face) << ";font-size:" << font.pixelHeight << "px;";
    if (!fixedSize) {
        rule << "line-height:" << box.height << "px;";
    }
    rule << "}\n";
    return rule.str();
}

static_assert(Layout::RowCount == ProblemCount, "the page has a row for every problem");

std::string Json(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

std::string Json(const Layout::Box& box) {
    return "{\"left\":" + std::to_string(box.left) + ",\"top\":" + std::to_string(box.top) +
           ",\"width\":" + std::to_string(box.width) + ",\"height\":" + std::to_string(box.height) +
           "}";
}

std::string Json(const Layout::Font& font) {
    return std::string("{\"face\":\"") + (font.face == Layout::Face::Serif ? "serif" : "sans") +
           "\",\"pixelHeight\":" + std::to_string(font.pixelHeight) + "}";
}

// The layout as the page's suites compare the page with it (layout.json, not part of the site):
// every control's name, kind, box, text and font, the rows' cells, the window, the colours.
std::string LayoutJson() {
    std::string json = "{\"window\":" + Json(Layout::Window) +
                       ",\"defaultFont\":" + Json(Layout::DefaultFont) + ",\"controls\":[";
    const char* kinds[] = {"label", "button", "groupBox", "entry", "timeLeft"};
    for (const Layout::Control* control : Layout::WindowControls) {
        json += std::string(control == Layout::WindowControls.front() ? "" : ",") +
                "{\"name\":" + Json(control->name) +
                ",\"kind\":" + Json(kinds[static_cast<int>(control->kind)]) +
                ",\"box\":" + Json(control->box) + ",\"text\":" + Json(control->text) +
                ",\"font\":" + Json(control->font) + "}";
    }
    json += "],\"cells\":[";
    for (std::size_t i = 0; i < Layout::RowCount; ++i) {
        for (const Layout::ColumnLayout& column : Layout::Columns) {
            const bool entry = column.column == Layout::Column::Entry;
            json += std::string(i == 0 && column.column == Layout::Column::Number ? "" : ",") +
                    "{\"name\":" + Json(Layout::RowControlName(i, column.column)) +
                    ",\"row\":" + std::to_string(i) + ",\"entry\":" + (entry ? "true" : "false") +
                    ",\"box\":" +
                    Json(Layout::Box{column.left, Layout::RowTop(i), column.width, column.height}) +
                    ",\"font\":" + Json(entry ? Layout::EntryFont : Layout::RowFont) + "}";
        }
    }
    const auto colour = [](const Layout::Rgb& c) {
        return "[" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
               std::to_string(c.blue) + "]";
    };
    json += "],\"colonText\":" + Json(Layout::ColonText) +
            ",\"equalsText\":" + Json(Layout::EqualsText) + ",\"green\":" + colour(Layout::Green) +
            ",\"red\":" + colour(Layout::Red) + ",\"announcementHoldMilliseconds\":" +
            std::to_string(Layout::AnnouncementHoldMilliseconds) + "}\n";
    return json;
}

struct Page {
    std::string markup;
    std::string css;
    std::set<char32_t> serif;
    std::set<char32_t> sans;
};

void AddText(Page& page, Layout::Face face, std::string_view text) {
    AddLetters(face == Layout::Face::Serif ? page.serif : page.sans, text);
}

void WriteRows(Page& page) {
    const std::string rowFont = FaceName(Layout::RowFont.face);
    page.css += ".cell{font-family:" + rowFont +
                ";font-size:" + std::to_string(Layout::RowFont.pixelHeight) + "px}\n";
    for (std::size_t i = 0; i < Layout::RowCount; ++i) {
        const auto name = [i](Layout::Column column) {
            return Layout::RowControlName(i, column);
        };
        using Layout::Column;
        const std::string number = std::to_string(i + 1) + ".";
        // The entry is named by its problem in words (the page's window.js writes them), which
        // speech servers pass on whole. The cells show the digits and are left out of the tree,
        // or a reader would read the problem twice, the second time as speech servers take a
        // decimal apart ("6,3" as "6 ,3"). The page finds the cells it writes by their data-cell.
        const std::string labelledBy = name(Column::Entry) + "Problem";
        const std::string shownOnly = "\" aria-hidden=\"true\">";
        std::string& m = page.markup;
        m += "<div class=\"row\">";
        m += "<span class=\"cell\" id=\"" + name(Column::Number) + shownOnly + number + "</span>";
        m += "<span class=\"cell\" data-cell=\"dividend\" id=\"" + name(Column::Dividend) +
             shownOnly + "</span>";
        m += "<span class=\"cell\" id=\"" + name(Column::Colon) + shownOnly + Layout::ColonText +
             "</span>";
        m += "<span class=\"cell\" data-cell=\"divisor\" id=\"" + name(Column::Divisor) +
             shownOnly + "</span>";
        m += "<span class=\"cell\" id=\"" + name(Column::Equals) + shownOnly + Layout::EqualsText +
             "</span>";
        m += "<input id=\"" + name(Column::Entry) +
             "\" type=\"text\" inputmode=\"decimal\" autocomplete=\"off\" autocorrect=\"off\" "
             "autocapitalize=\"off\" spellcheck=\"false\" maxlength=\"" +
             std::to_string(EntryMaxLength) + "\" aria-labelledby=\"" + labelledBy + "\">";
        m += "<span id=\"" + labelledBy + "\" hidden>" + number + "</span>";
        m += "<span class=\"cell verdict\" data-cell=\"verdict\" id=\"" + name(Column::Verdict) +
             "\"></span>";
        m +=
            "<span class=\"cell\" data-cell=\"answer\" id=\"" + name(Column::Answer) + "\"></span>";
        m += "</div>\n";
        for (const Layout::ColumnLayout& column : Layout::Columns) {
            const bool entry = column.column == Column::Entry;
            const Layout::Box box{column.left, Layout::RowTop(i), column.width, column.height};
            page.css += PlaceRule(name(column.column), box,
                                  entry ? Layout::EntryFont : Layout::RowFont, entry);
        }
        AddText(page, Layout::RowFont.face, number);
    }
    AddText(page, Layout::RowFont.face,
            std::string(Layout::ColonText) + Layout::EqualsText + "0123456789,." +
                RightVerdictText + WrongVerdictText);
}

Page MakeWindow() {
    Page page;
    for (const Layout::Control* control : Layout::WindowControls) {
        const std::string id = control->name;
        const std::string text = Escaped(control->text);
        std::string& m = page.markup;
        switch (control->kind) {
        case Layout::Kind::Label:
            if (id == "Label1") {
                // Shown as written; read as said («№» as «номер»).
                m += "<p class=\"label\" id=\"" + id + "\"><span aria-hidden=\"true\">" + text +
                     "</span><span class=\"spoken\">" + Escaped(Layout::Label1SpokenText) +
                     "</span></p>\n";
            } else if (id == "Label3") {
                m += "<h1 class=\"label\" id=\"" + id + "\">" + text + "</h1>\n";
            } else if (id == "Label77") {
                // Named by the mark (window.js), its text out of the tree: a reader given a focused
                // paragraph's name and its text says both.
                m += "<p class=\"label\" id=\"" + id + "\" tabindex=\"-1\" aria-label=\"" + text +
                     "\" hidden><span aria-hidden=\"true\">" + text + "</span></p>\n";
            } else {
                m += "<p class=\"label\" id=\"" + id + "\">" + text + "</p>\n";
            }
            break;
        case Layout::Kind::Button:
            m += "<button type=\"button\" id=\"" + id + "\"" +
                 (id == "Button1" ? " disabled" : " hidden") + ">" + text + "</button>\n";
            break;
        case Layout::Kind::TimeLeft:
            m += "<p class=\"label\" id=\"" + id + "\" role=\"timer\" hidden></p>\n";
            m += "<p class=\"announcer\" id=\"TimeLeftAnnouncer\" aria-live=\"polite\" "
                 "data-hold=\"" +
                 std::to_string(Layout::AnnouncementHoldMilliseconds) + "\"></p>\n";
            break;
        case Layout::Kind::GroupBox:
            m += "<fieldset id=\"" + id + "\" hidden><legend>" + text + "</legend>\n";
            WriteRows(page);
            m += "</fieldset>\n";
            break;
        case Layout::Kind::Entry:
            break;
        }
        const bool fixedSize =
            control->kind == Layout::Kind::Button || control->kind == Layout::Kind::GroupBox;
        page.css += PlaceRule(id, control->box, control->font, fixedSize);
        AddText(page, control->font.face, control->text);
    }
    page.css += "#Form1{width:" + std::to_string(Layout::Window.width) +
                "px;height:" + std::to_string(Layout::Window.height) +
                "px;font-family:" + FaceName(Layout::DefaultFont.face) +
                ";font-size:" + std::to_string(Layout::DefaultFont.pixelHeight) + "px}\n";
    // The verdicts' colours (and the last minute's), lightened on a dark canvas as the desktop
    // lightens them on its dark background.
    const auto colours = [](const Layout::Rgb& background) {
        return "--green:" + Hex(ColourContrast::OnBackground(Layout::Green, background)) +
               ";--red:" + Hex(ColourContrast::OnBackground(Layout::Red, background));
    };
    page.css += ":root{" + colours(ColourContrast::White) + "}\n";
    page.css +=
        "@media (prefers-color-scheme: dark){:root{" + colours(Layout::PageDarkCanvas) + "}}\n";
    AddText(page, Layout::Face::Sans, std::string("0123456789,.") + InitialGradeLabelText);
    return page;
}

// A view narrower than the window (a phone, a zoom past 200 %) has the window's controls in one
// column, in the window's order, each text wrapped to the view and each row's problem, entry,
// verdict and quotient together (wrapped within the row where the view is narrower still), so
// that nothing is off to the side. Where the window fits it stays as it is.
std::string ColumnRules() {
    const std::string narrower =
        "@media (max-width:" + std::to_string(Layout::Window.width - 1) + ".98px){\n";
    return narrower +
           "#Form1{position:static;width:auto;height:auto;padding:8px 12px}\n"
           "#Form1 .label,#Form1 .cell,#Form1 button,#Form1 fieldset,#Form1 legend,"
           "#Form1 input{position:static}\n"
           "#Form1 .label{display:block;margin:0 0 4px;white-space:pre-wrap}\n"
           "#Form1 #Label1,#Form1 #Label2{display:inline-block;margin-right:16px}\n"
           "#Form1 #Label3{margin:4px 0 8px}\n"
           "#Form1 #TimeLeft{display:inline-block;margin:8px 0 0 16px}\n"
           "#Form1 button{width:auto;min-width:75px;height:auto;min-height:25px;"
           "margin:8px 0 0}\n"
           "#Form1 fieldset{width:auto;height:auto;margin:12px 0 8px;padding:0 8px 8px}\n"
           "#Form1 legend{padding:0 2px;white-space:normal}\n"
           "#Form1 .row{display:flex;flex-wrap:wrap;align-items:center;margin-top:4px}\n"
           "#Form1 .row .cell{margin-right:6px}\n"
           "#Form1 .row input{margin-right:12px}\n"
           // The verdict and the quotient on a line of their own, below the problem and its
           // entry (an empty line until they are written).
           "#Form1 .row::after{content:\"\";order:1;flex-basis:100%}\n"
           "#Form1 .row .verdict,#Form1 .row .cell:last-child{order:2}\n"
           "#Form1 .row .verdict{margin:0 16px 0 32px}\n"
           "}\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: make_page TEMPLATE_HTML TEMPLATE_CSS OUT_DIR [TEXTS...]\n";
        return 2;
    }
    try {
        Page page = MakeWindow();
        std::string html = ReadFile(argv[1]);
        const std::string marker = "@WINDOW@";
        const std::size_t at = html.find(marker);
        if (at == std::string::npos) {
            throw std::runtime_error(std::string(argv[1]) + " has no " + marker);
        }
        html.replace(at, marker.size(), page.markup);
        // The window's name, the page's title and its window's name for screen readers.
        for (std::size_t name = html.find("@NAME@"); name != std::string::npos;
             name = html.find("@NAME@", name)) {
            html.replace(name, 6, Escaped(Layout::WindowName));
        }
        // The template's own texts (the title, the messages of a page that cannot run) and the
        // scripts' (the page's notices) are drawn in the sans face.
        AddLetters(page.sans, html);
        for (int i = 4; i < argc; ++i) {
            AddLetters(page.sans, ReadFile(argv[i]));
        }
        const std::string out = argv[3];
        WriteFile(out + "/index.html", html);
        WriteFile(out + "/window.css", ReadFile(argv[2]) + page.css + ColumnRules());
        WriteFile(out + "/serif.letters", Unicodes(page.serif));
        WriteFile(out + "/sans.letters", Unicodes(page.sans));
        WriteFile(out + "/layout.json", LayoutJson());
    } catch (const std::exception& error) {
        std::cerr << "make_page: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
