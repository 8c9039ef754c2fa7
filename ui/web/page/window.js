// The window, which the page's markup already holds: its controls, and the sheet the logic
// gives written into them.
var $ = function (id) { return document.getElementById(id); };
var Form1 = $("Form1"), Button1 = $("Button1"), Button2 = $("Button2"),
    GroupBox1 = $("GroupBox1"), Label77 = $("Label77"), Label78 = $("Label78"),
    TimeLeft = $("TimeLeft"), TimeLeftAnnouncer = $("TimeLeftAnnouncer"),
    MessageBox = $("MessageBox"), MessageText = $("MessageText"), MessageOk = $("MessageOk"),
    Notice = $("Notice");
var entries = Array.prototype.slice.call(GroupBox1.querySelectorAll("input"));
// A row's cells by their names (make_page's data-cell), so that no change of its columns can
// put a text into another cell unseen.
var rowCells = Array.prototype.map.call(GroupBox1.querySelectorAll(".row"), function (row) {
    function cell(name) {
        var found = row.querySelector("[data-cell=\"" + name + "\"]");
        if (!found) {
            throw new Error("a row of the window has no " + name + " cell");
        }
        return found;
    }
    return { dividend: cell("dividend"), divisor: cell("divisor"), verdict: cell("verdict"),
             answer: cell("answer"),
             spoken: document.getElementById(row.querySelector("input").id + "Problem") };
});

// Orca loses its place when the control it is on leaves the accessibility tree as the focus
// moves away from it, and then says nothing of where the focus lands. A control that goes
// while it has the focus is hidden from sight at once (out of the tab order, unclickable)
// and from the tree a moment later, once the focus is elsewhere.
var LEAVING_MS = 1000;

function setShown(element, visible) {
    clearTimeout(element.leaving);
    element.leaving = 0;
    if (visible || element.hidden || document.activeElement !== element) {
        element.classList.remove("leaving");
        element.removeAttribute("tabindex");
        element.hidden = !visible;
        return;
    }
    element.classList.add("leaving");
    element.tabIndex = -1;
    element.leaving = setTimeout(function () { setShown(element, false); }, LEAVING_MS);
}

function setText(element, text) {
    if (element.textContent !== text) {
        element.textContent = text;
    }
}

// Writes the sheet into the window; what it holds while the mark's box is open waits.
function show(sheet) {
    setShown(Button1, sheet.startButtonVisible);
    GroupBox1.hidden = !sheet.panelVisible;
    GroupBox1.disabled = !sheet.panelEnabled;
    setShown(Button2, sheet.doneButtonVisible);
    setText(Label77.firstChild, sheet.gradeLabel);
    if (Label77.getAttribute("aria-label") !== sheet.gradeLabel) {
        Label77.setAttribute("aria-label", sheet.gradeLabel);
    }
    Label77.hidden = !sheet.gradeLabelVisible;
    setText(Label78, sheet.separatorLabel);
    sheet.rows.forEach(function (row, i) {
        var cells = rowCells[i];
        setText(cells.dividend, row.dividend);
        setText(cells.divisor, row.divisor);
        setText(cells.spoken, row.spoken);
        setText(cells.verdict, row.verdict);
        cells.verdict.classList.toggle("wrong", row.verdictRed);
        setText(cells.answer, row.answer);
        if (entries[i].value !== row.entry) {
            entries[i].value = row.entry;
        }
    });
}

function sheet() {
    return json(logic.ddt_sheet());
}
