/*
 * Collects the texts of the visible windows into one string and hands it to JavaScript, which
 * rebuilds the page's list from it. MirrorWindowTexts goes through the top-level windows, Lines
 * through the visible widgets inside one, and Line writes a single record. The string last sent is
 * kept between calls, so the list is rebuilt only after a change.
 */
#include "web_text_mirror.h"

#include "answer_entry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <emscripten.h>

#include <string>

// Each line is kind, left, top, width, height and text, apart by tabs, in CSS pixels from the
// canvas's top-left corner.
// clang-format off
EM_JS(void, ShowWindowTexts, (const char* lines), {
    const list = document.getElementById("window-text");
    if (!list) {
        return;
    }
    list.textContent = "";
    UTF8ToString(lines).split("\n").forEach(function(line) {
        // Every record ends in a newline, so the split leaves an empty last piece.
        if (!line) {
            return;
        }
        const fields = line.split("\t");
        const item = document.createElement("li");
        item.dataset.kind = fields[0];
        item.dataset.left = fields[1];
        item.dataset.top = fields[2];
        item.dataset.width = fields[3];
        item.dataset.height = fields[4];
        item.textContent = fields.slice(5).join("\t");
        list.appendChild(item);
    });
});
// clang-format on

namespace {

QString Line(const char* kind, const QWidget* widget, const QString& text) {
    // Global positions count from the desktop's origin: with the screen's corner at (100, 50), a
    // widget at (110, 60) is written as 10, 10.
    const QPoint origin = widget->screen()->geometry().topLeft();
    const QRect place(widget->mapToGlobal(QPoint(0, 0)) - origin, widget->size());
    QString clean = text;
    // Tabs and newlines separate fields and records, so "a\tb" goes out as "a b".
    clean.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    // The text is filled in last, so that a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
        .arg(QLatin1String(kind))
        .arg(place.left())
        .arg(place.top())
        .arg(place.width())
        .arg(place.height())
        .arg(clean);
}

QString Lines(const QWidget* top) {
    QString lines;
    for (const QWidget* widget : top->findChildren<QWidget*>()) {
        if (!widget->isVisible()) {
            continue;
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (!label->text().isEmpty()) {
                lines += Line("label", label, label->text());
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            lines += Line("button", button, button->text());
        } else if (const auto* entry = qobject_cast<const AnswerEntry*>(widget)) {
            // The entry's problem, as a screen reader reads it when the entry gets the focus.
            lines += Line(entry->isEnabled() ? "entry" : "closed-entry", entry,
                          entry->problemLabel()->text() + QLatin1Char(' ') + entry->text());
        } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
            lines += Line("group", box, box->title());
        }
    }
    return lines;
}

} // namespace

void MirrorWindowTexts() {
    static std::string shown;
    QString lines;
    // The test window first, then its message box when one is open.
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible()) {
            lines += Line(top->isModal() ? "box" : "window", top, top->windowTitle()) + Lines(top);
        }
    }
    std::string text = lines.toStdString();
    // The records hold positions and sizes too, so a widget that only moved also counts as a
    // change.
    if (text != shown) {
        shown = std::move(text);
        ShowWindowTexts(shown.c_str());
    }
}
