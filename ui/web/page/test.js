// The test: a new one, its start, the pupil's entries, its grading, and the test put back
// after a reload.

// The separator of the language the teacher asks for (?lang=) or else the browser's first:
// the logic knows which languages write ".".
function separator() {
    var asked = /[?&]lang=([\w-]+)/.exec(location.search);
    setInput(asked ? asked[1] : (navigator.languages && navigator.languages[0]) ||
        navigator.language || "ru");
    return String.fromCharCode(logic.ddt_separator_of_language());
}

function newTest() {
    var words = new Uint32Array(10);
    crypto.getRandomValues(words);
    setInput(separator());
    logic.ddt_new_test(Math.floor(Date.now() / 1000), words[0], words[1], words[2],
                       words[3], words[4], words[5], words[6], words[7], words[8], words[9]);
}

function Button1Click() {
    var starting = sheet().state === "Ready";
    logic.ddt_start(performance.now());
    show(sheet());
    showTimeLeft();
    keepRecord();
    if (starting) {
        entries[0].focus();
    }
}

function grade() {
    var id = testId();
    if (sheet().state === "Running" && gradedElsewhere(id)) {
        gradedInAnotherTab();
        return;
    }
    var graded = json(logic.ddt_grade());
    if (!graded.message) {
        return;
    }
    markGraded(id);
    showTimeLeft();
    // Behind the box: the verdicts and the correct quotients, the grade label still without
    // its mark.
    show(graded.sheet);
    openMessage(graded.message);
}

// The keypad's decimal key types the separator, whatever the keyboard's layout sends.
function typeSeparator(entry) {
    var text = separator();
    var start = entry.selectionStart, end = entry.selectionEnd;
    entry.setRangeText(text, start, end, "end");
    entry.dispatchEvent(new Event("input", { bubbles: true }));
}

function entryChanged(entry, i) {
    setInput(entry.value);
    var visible = output(logic.ddt_visible_text());
    if (visible !== entry.value) {
        // What draws nothing is refused; the caret stays after what was typed.
        var caret = entry.selectionStart === null ? visible.length :
            entry.selectionStart - (entry.value.length - visible.length);
        entry.value = visible;
        try {
            entry.setSelectionRange(Math.max(caret, 0), Math.max(caret, 0));
        } catch (error) {
            console.warn(error);
        }
    }
    setInput(entry.value);
    logic.ddt_set_entry(i);
    keepRecord();
}

function wire() {
    Button2.addEventListener("click", grade);
    entries.forEach(function (entry, i) {
        entry.addEventListener("input", function (event) {
            if (!event.isComposing) {
                entryChanged(entry, i);
            }
        });
        entry.addEventListener("compositionend", function () {
            entryChanged(entry, i);
        });
        entry.addEventListener("keydown", function (event) {
            if (event.code === "NumpadDecimal" && (event.key === "." || event.key === ",")) {
                event.preventDefault();
                typeSeparator(entry);
            }
        });
    });
    // At a large zoom the browser scrolls to a control that takes the focus only where none
    // of it is in the view; the page shows all of it.
    document.addEventListener("focusin", function (event) {
        var target = event.target;
        if (!target || !target.getBoundingClientRect) {
            return;
        }
        var r = target.getBoundingClientRect();
        if (r.left < 0 || r.top < 0 || r.right > window.innerWidth ||
            r.bottom > window.innerHeight) {
            target.scrollIntoView({ block: "nearest", inline: "nearest" });
        }
    });
    // A reload or Back while the test runs asks first.
    window.addEventListener("beforeunload", function (event) {
        if (sheet().state === "Running") {
            keepRecord();
            event.preventDefault();
            event.returnValue = "";
        }
    });
    window.addEventListener("pagehide", function () {
        if (logic) {
            keepRecord();
        }
    });
    startTimer();
}

// A test put back after a reload, or a new one; says why where the tab's test cannot come
// back, or comes back only to be handed in.
function begin() {
    var record = readRecord();
    var notice = store ? "" : STORAGE_REFUSED;
    if (record) {
        setInput(record);
        var resumed = logic.ddt_resume(performance.now(), Date.now());
        if (resumed === 1) {
            notice = "Сохранённый тест повреждён или изменён: начат новый тест.";
            record = null;
        } else if (gradedElsewhere(testId())) {
            notice = "Этот тест уже сдан: начат новый тест.";
            record = null;
        } else if (resumed === 2) {
            notice = "Часы компьютера переведены назад, пока страницы не было: сколько " +
                "прошло времени, узнать нельзя, поэтому тест сдан с введёнными ответами.";
        }
    }
    if (!record) {
        newTest();
        forgetRecord();
    }
    return holdTest(testId(), !!record).then(function (held) {
        if (held !== "here") {
            // A copy of a tab: its copied record goes at once, so that nothing brings the
            // other tab's test back here.
            record = null;
            newTest();
            forgetRecord();
            notice = held === "graded" ? "Этот тест уже сдан: начат новый тест." :
                "Этот тест идёт в другой вкладке: здесь начат новый тест.";
            return holdTest(testId(), false);
        }
        return held;
    }).then(function () {
        Notice.textContent = notice;
        show(sheet());
        Form1.removeAttribute("aria-busy");
        if (record) {
            showTimeLeft();
            keepRecord();
            entries[0].focus();
            tick();
        }
    });
}
