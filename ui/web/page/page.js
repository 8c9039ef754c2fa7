// The page's part of the test: it loads the test logic (compiled to WebAssembly), passes the
// pupil's clicks, keys and the clock on to it, and shows what it says on the window, which the
// page's markup already holds. It keeps no rule of the test of its own.
(function () {
    "use strict";
    var LOGIC = "@LOGIC_WASM@";
    // The logic's size as built: a file that arrives shorter was cut on its way (a copy of the
    // site still running, a connection lost), which is not the browser's fault.
    var LOGIC_BYTES = Number("@LOGIC_BYTES@");
    var TIMER = "@TIMER_JS@";
    var RECORD = "decimal-division-test.record";
    var GRADED = "decimal-division-test.graded.";

    var problem = document.getElementById("problem");
    // The markup's own word for a page whose script or logic never comes; the page takes it away
    // once its test is ready, or says what went wrong instead.
    var loadFailed = document.getElementById("LoadFailed");
    var tooOld = " Откройте страницу в другом браузере или в новой версии этого: в Chrome, " +
        "Firefox, Edge, Safari или Яндекс Браузере.";
    var notLoaded = "Не удалось загрузить тест. Проверьте подключение к сети и обновите страницу.";

    function dropLoadFailed() {
        if (loadFailed && loadFailed.parentNode) {
            loadFailed.parentNode.removeChild(loadFailed);
        }
    }

    function fail(text) {
        dropLoadFailed();
        document.getElementById("Form1").hidden = true;
        problem.textContent = text;
        problem.hidden = false;
    }

    // Whether the browser refuses to compile WebAssembly at all (a content policy without
    // 'wasm-unsafe-eval'), tried on the smallest module there is; every browser says so its own
    // way, and some only after the page has chosen its message.
    function wasmRefused() {
        try {
            return !(new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])));
        } catch (error) {
            return true;
        }
    }

    // The logic needs WebAssembly's first version alone, and passes no 64-bit number.
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
        fail("Этот браузер не может показать тест: он не умеет запускать WebAssembly." + tooOld);
        return;
    }
    // Edge before 79 runs WebAssembly but cannot pass the logic its texts.
    if (typeof TextEncoder !== "function" || typeof TextDecoder !== "function") {
        fail("Этот браузер не может показать тест." + tooOld);
        return;
    }
    if (wasmRefused()) {
        fail("Настройки сайта (его политика безопасности содержимого) не дают браузеру " +
             "запустить тест: WebAssembly запрещён. Попросите администратора сайта разрешить " +
             "'wasm-unsafe-eval'.");
        return;
    }

    // --- the logic -------------------------------------------------------------------------------

    var logic = null;
    var encoder = new TextEncoder();
    var decoder = new TextDecoder();

    // What the logic needs of its surroundings, which here is next to nothing: entropy for
    // std::random_device, and a stop for an abort.
    function imports() {
        var wasi = {
            random_get: function (at, length) {
                crypto.getRandomValues(new Uint8Array(logic.memory.buffer, at, length));
                return 0;
            },
            proc_exit: function () { throw new Error("the test logic stopped"); },
            fd_write: function () { return 0; },
            fd_close: function () { return 0; },
            fd_seek: function () { return 0; },
            environ_sizes_get: function (count, size) {
                var view = new DataView(logic.memory.buffer);
                view.setUint32(count, 0, true);
                view.setUint32(size, 0, true);
                return 0;
            },
            environ_get: function () { return 0; },
            clock_time_get: function () { return 0; }
        };
        var env = {
            emscripten_notify_memory_growth: function () {},
            abort: function () { throw new Error("the test logic stopped"); }
        };
        return { wasi_snapshot_preview1: wasi, env: env };
    }

    // A logic file shorter or longer than the build's is a loading failure, not a browser's.
    function whole(bytes) {
        if (bytes.byteLength !== LOGIC_BYTES) {
            throw new Error(LOGIC + ": " + bytes.byteLength + " bytes, not " + LOGIC_BYTES);
        }
        return bytes;
    }

    // Compiled while it downloads where the server says it is WebAssembly; otherwise read whole
    // first. (The markup has asked for the file already, as soon as it was read.)
    function loadLogic() {
        var request = fetch(LOGIC, { credentials: "same-origin" }).then(function (response) {
            if (!response.ok) {
                throw new Error(LOGIC + ": " + response.status);
            }
            return response;
        });
        if (typeof WebAssembly.instantiateStreaming === "function") {
            return request.then(function (response) {
                var type = response.headers.get("Content-Type") || "";
                if (/^application\/wasm\b/.test(type)) {
                    var copy = response.clone();
                    return WebAssembly.instantiateStreaming(response, imports())
                        .catch(function (error) {
                            return copy.arrayBuffer().then(function (bytes) {
                                whole(bytes);
                                throw error;
                            });
                        });
                }
                return response.arrayBuffer().then(function (bytes) {
                    return WebAssembly.instantiate(whole(bytes), imports());
                });
            });
        }
        return request.then(function (response) {
            return response.arrayBuffer();
        }).then(function (bytes) {
            return WebAssembly.instantiate(whole(bytes), imports());
        });
    }

    function setInput(text) {
        var bytes = encoder.encode(text);
        var at = logic.ddt_input(bytes.length);
        new Uint8Array(logic.memory.buffer, at, bytes.length).set(bytes);
    }

    function output(at) {
        return decoder.decode(new Uint8Array(logic.memory.buffer, at, logic.ddt_output_length()));
    }

    function json(at) {
        return JSON.parse(output(at));
    }

    // --- the window ------------------------------------------------------------------------------

    var $ = function (id) { return document.getElementById(id); };
    var Form1 = $("Form1"), Button1 = $("Button1"), Button2 = $("Button2"),
        GroupBox1 = $("GroupBox1"), Label77 = $("Label77"), Label78 = $("Label78"),
        TimeLeft = $("TimeLeft"), TimeLeftAnnouncer = $("TimeLeftAnnouncer"),
        MessageBox = $("MessageBox"), MessageText = $("MessageText"), MessageOk = $("MessageOk"),
        Notice = $("Notice");
    var entries = Array.prototype.slice.call(GroupBox1.querySelectorAll("input"));
    var rowCells = Array.prototype.map.call(GroupBox1.querySelectorAll(".row"), function (row) {
        var cells = row.querySelectorAll(".cell");
        return { dividend: cells[1], divisor: cells[3], verdict: cells[5], answer: cells[6],
                 spoken: document.getElementById(row.querySelector("input").id + "Problem") };
    });

    var messageOpen = false;

    // «Начать» is unavailable in the markup until this script runs; from then on a press is
    // never lost: made before the test is ready, it starts the test once it is.
    var ready = false;
    var startPressed = false;
    Button1.disabled = false;
    Button1.addEventListener("click", function () {
        if (ready) {
            Button1Click();
        } else {
            startPressed = true;
        }
    });
    var announcementCleared = 0;
    // The window's scale (fit) and the box's opening, from which a press on it counts.
    var scale = 1;
    var zoomed = !!(window.CSS && CSS.supports && CSS.supports("zoom", "2"));
    var messageShownAt = 0;
    var pressedTooSoon = false;
    // A press on the box that starts this soon after it opened, a second tap of a pupil who
    // tapped «Готово!» twice, does not close it.
    var SETTLE_MS = 800;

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

    // --- the record kept across a reload -------------------------------------------------------

    // Where the browser lets the page keep nothing (its site data blocked), asking for the
    // storage throws; a reload then starts a new test.
    var STORAGE_REFUSED = "Браузер не даёт этой странице сохранять данные: если обновить " +
        "страницу или закрыть вкладку, тест начнётся заново, а введённые ответы пропадут.";
    function storage(name) {
        try {
            var found = window[name];
            found.getItem(RECORD);
            return found;
        } catch (error) {
            return null;
        }
    }
    var store = storage("sessionStorage");
    var shared = storage("localStorage");
    var lastRecord = "";

    function readRecord() {
        try {
            return store ? store.getItem(RECORD) : null;
        } catch (error) {
            return null;
        }
    }

    function forgetRecord() {
        lastRecord = "";
        try {
            if (store) {
                store.removeItem(RECORD);
            }
        } catch (error) {
            console.warn(error);
        }
    }

    // Kept at every change of the test, so that a renderer that dies or a tab the browser
    // discards loses nothing.
    function keepRecord() {
        if (!store) {
            return;
        }
        var record = output(logic.ddt_record(performance.now(), Date.now()));
        if (record === lastRecord) {
            return;
        }
        if (!record) {
            forgetRecord();
            return;
        }
        lastRecord = record;
        try {
            store.setItem(RECORD, record);
        } catch (error) {
            console.warn(error);
        }
    }

    function testId() {
        return output(logic.ddt_test_id());
    }

    // The tests handed in here, and those other tabs said they handed in.
    var gradedIds = {};

    // Where the site's local storage is full (another page on the same address filled it), the
    // mark goes into a cookie of the page's folder instead.
    var folder = location.pathname.replace(/[^\/]*$/, "");
    function gradedCookie(id) {
        return (GRADED + id).replace(/[^\w.-]/g, "_");
    }

    function gradedElsewhere(id) {
        if (gradedIds[id]) {
            return true;
        }
        try {
            if (shared !== null && shared.getItem(GRADED + id) !== null) {
                return true;
            }
        } catch (error) {
            console.warn(error);
        }
        try {
            return document.cookie.split(/;\s*/).indexOf(gradedCookie(id) + "=1") >= 0;
        } catch (error) {
            return false;
        }
    }

    // The record goes first and on its own: nothing that storage refuses afterwards can bring a
    // graded test back.
    function markGraded(id) {
        forgetRecord();
        gradedIds[id] = true;
        tell({ graded: id });
        try {
            if (shared) {
                shared.setItem(GRADED + id, String(Date.now()));
                return;
            }
        } catch (error) {
            console.warn(error);
        }
        try {
            document.cookie = gradedCookie(id) + "=1; max-age=86400; path=" + folder +
                "; SameSite=Strict";
        } catch (error) {
            console.warn(error);
        }
    }

    // --- one tab for each test -------------------------------------------------------------------

    // The tabs of the site tell each other which test each shows: on a BroadcastChannel, or
    // where there is none through the site's local storage, whose `storage` event the other
    // tabs get. This holds where Web Locks are missing (a page over plain http from a school
    // server's own address), and says too when a test has been handed in elsewhere.
    var SIGNAL = "decimal-division-test.signal";
    var CLAIM_MS = 1000;
    var tab = Math.random().toString(36).slice(2) + String(Date.now());
    var heldId = "";
    var claim = null;
    var channel = null;
    try {
        channel = new BroadcastChannel("decimal-division-test");
    } catch (error) {
        channel = null;
    }

    function tell(message) {
        message.tab = tab;
        try {
            if (channel) {
                channel.postMessage(message);
            } else if (shared) {
                message.sent = Math.random();
                shared.setItem(SIGNAL, JSON.stringify(message));
            }
        } catch (error) {
            console.warn(error);
        }
    }

    function heard(message) {
        if (!message || message.tab === tab) {
            return;
        }
        if (message.ask) {
            if (gradedIds[message.ask]) {
                tell({ graded: message.ask });
            } else if (message.ask === heldId ||
                       (claim && claim.id === message.ask && tab < message.tab)) {
                tell({ held: message.ask });
            }
        } else if (message.held && claim && claim.id === message.held) {
            claim.done("elsewhere");
        } else if (message.graded) {
            gradedIds[message.graded] = true;
            if (claim && claim.id === message.graded) {
                claim.done("graded");
            } else if (message.graded === heldId) {
                gradedInAnotherTab();
            }
        }
    }

    if (channel) {
        channel.onmessage = function (event) { heard(event.data); };
    }
    window.addEventListener("storage", function (event) {
        if (event.key === SIGNAL && event.newValue && !channel) {
            try {
                heard(JSON.parse(event.newValue));
            } catch (error) {
                console.warn(error);
            }
        } else if (heldId && event.key === GRADED + heldId && event.newValue !== null) {
            gradedIds[heldId] = true;
            gradedInAnotherTab();
        }
    });

    // Asks the other tabs whether one of them shows test `id` or has handed it in: "here"
    // where none answers within a second, "elsewhere" or "graded" where one does.
    function askTabs(id) {
        if (!channel && !shared) {
            return Promise.resolve("here");
        }
        return new Promise(function (resolve) {
            var timer = 0;
            claim = {
                id: id,
                done: function (answer) {
                    clearTimeout(timer);
                    claim = null;
                    resolve(answer);
                }
            };
            timer = setTimeout(function () { claim.done("here"); }, CLAIM_MS);
            tell({ ask: id });
        });
    }

    // The Web Lock of test `id`, for as long as the tab shows it, where the browser has Web
    // Locks (a secure origin). A tab that cannot have it within two seconds (a duplicate of a
    // tab that still runs the test) gets a new test. A lock the browser refuses for another
    // reason (site data blocked: SecurityError) says nothing of other tabs.
    function lockTest(id) {
        if (!navigator.locks || typeof AbortController !== "function") {
            return Promise.resolve("here");
        }
        var abort = new AbortController();
        var timer = setTimeout(function () { abort.abort(); }, 2000);
        return new Promise(function (resolve) {
            navigator.locks.request("decimal-division-test." + id, { signal: abort.signal },
                function () {
                    clearTimeout(timer);
                    resolve("here");
                    return new Promise(function () {});
                }).catch(function (error) {
                clearTimeout(timer);
                console.warn(error);
                resolve(error && error.name === "AbortError" ? "elsewhere" : "here");
            });
        });
    }

    // Takes test `id` for this tab: "here", or "elsewhere" / "graded" where another tab shows
    // it or has handed it in. A new test's name is new: no other tab can have it.
    function holdTest(id, resumed) {
        var asked = resumed ? askTabs(id) : Promise.resolve("here");
        return asked.then(function (answer) {
            return answer === "here" ? lockTest(id) : answer;
        }).then(function (answer) {
            if (answer === "here") {
                heldId = id;
            }
            return answer;
        });
    }

    // A new test in this tab, with `notice` saying why, where its own cannot go on.
    function startOwnTest(notice) {
        var focusInTest = GroupBox1.contains(document.activeElement) ||
            document.activeElement === Button2;
        newTest();
        forgetRecord();
        heldId = "";
        holdTest(testId(), false);
        Notice.textContent = notice;
        show(sheet());
        showTimeLeft();
        if (focusInTest) {
            Button1.focus();
        }
    }

    // The test this tab shows was handed in in another tab (a copy of it): it stops here.
    function gradedInAnotherTab() {
        if (logic && !messageOpen && sheet().state === "Running") {
            startOwnTest("Этот тест сдан в другой вкладке: здесь начат новый тест.");
        }
    }

    // --- the test --------------------------------------------------------------------------------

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

    function announce(text) {
        TimeLeftAnnouncer.textContent = text;
        clearTimeout(announcementCleared);
        // Emptied once read, so that a reader that comes back to it finds nothing stale.
        announcementCleared = setTimeout(function () {
            TimeLeftAnnouncer.textContent = "";
        }, Number(TimeLeftAnnouncer.getAttribute("data-hold")));
    }

    function showTimeLeft() {
        var view = json(logic.ddt_time_left(performance.now()));
        TimeLeft.hidden = !view.visible;
        setText(TimeLeft, view.text);
        TimeLeft.classList.toggle("last-minute", view.lastMinute);
        if (view.announcement) {
            announce(view.announcement);
        }
        if (!view.visible) {
            TimeLeftAnnouncer.textContent = "";
        }
        return view;
    }

    function tick() {
        if (messageOpen) {
            return;
        }
        var view = showTimeLeft();
        if (view.reached) {
            grade();
        } else {
            keepRecord();
        }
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
        lastRecord = "";
        showTimeLeft();
        // Behind the box: the verdicts and the correct quotients, the grade label still without
        // its mark.
        show(graded.sheet);
        messageOpen = true;
        MessageText.textContent = graded.message;
        MessageBox.showModal();
        messageShownAt = performance.now();
        pressedTooSoon = false;
        placeBox();
        // The focus goes to the box itself first, and to its OK once the box is in the tree, so
        // that a reader that was on «Готово!» (now left behind the box) follows it.
        MessageBox.focus();
        setTimeout(function () {
            if (messageOpen && MessageBox.contains(document.activeElement)) {
                MessageOk.focus();
            }
        }, 300);
    }

    // The mark goes onto the window and the focus onto it while the box is still in the tree
    // (no longer modal, out of sight); the box closes a moment later.
    function closeMessage() {
        if (!messageOpen) {
            return;
        }
        messageOpen = false;
        if (MessageBox.open) {
            MessageBox.close();
        }
        MessageBox.classList.add("leaving");
        MessageBox.show();
        show(sheet());
        Label77.focus();
        // Out of the tab order too, so that a quick Tab cannot land on it.
        MessageOk.tabIndex = -1;
        setTimeout(function () {
            MessageBox.close();
            MessageBox.classList.remove("leaving");
            MessageOk.removeAttribute("tabindex");
        }, LEAVING_MS);
    }

    // Where the browser has no <dialog> (Firefox before 98, Safari before 15.4) the box is the
    // page's own, with the dialog's ways: over the window, which takes no click and is hidden
    // from readers while it is modal, the focus kept inside and given back when it closes, Esc
    // its cancel, and a reader told it is a modal dialog named by its text.
    function ownDialog(box) {
        var before = null;
        var hidden = [Form1, Notice];
        function open(modal) {
            if (!box.hasAttribute("open")) {
                before = document.activeElement;
            }
            box.setAttribute("open", "");
            box.setAttribute("aria-modal", String(modal));
            box.modal = modal;
            hidden.forEach(function (element) {
                if (modal) {
                    element.setAttribute("aria-hidden", "true");
                } else {
                    element.removeAttribute("aria-hidden");
                }
            });
        }
        box.setAttribute("role", "dialog");
        box.className += " own-dialog";
        Object.defineProperty(box, "open", { get: function () { return box.hasAttribute("open"); } });
        box.showModal = function () { open(true); };
        box.show = function () { open(false); };
        box.close = function () {
            if (!box.open) {
                return;
            }
            box.show();
            box.removeAttribute("open");
            if (box.contains(document.activeElement) && before && before.focus) {
                before.focus();
            }
            box.dispatchEvent(new Event("close"));
        };
        box.addEventListener("keydown", function (event) {
            if (event.key === "Escape" || event.key === "Esc") {
                event.preventDefault();
                if (box.dispatchEvent(new Event("cancel", { cancelable: true }))) {
                    box.close();
                }
            } else if (event.key === "Tab") {
                event.preventDefault();
                MessageOk.focus();
            }
        });
        // A click or a focus outside the modal box goes nowhere.
        document.addEventListener("mousedown", function (event) {
            if (box.modal && !box.contains(event.target)) {
                event.preventDefault();
            }
        }, true);
        document.addEventListener("focusin", function (event) {
            if (box.modal && !box.contains(event.target)) {
                box.focus();
            }
        });
    }
    if (typeof MessageBox.showModal !== "function") {
        ownDialog(MessageBox);
    }


    // Over the window where the view shows it, centred on what the view shows of it, and whole
    // in the view.
    function placeBox() {
        if (!MessageBox.open) {
            return;
        }
        var viewWidth = document.documentElement.clientWidth;
        var viewHeight = document.documentElement.clientHeight;
        var area = Form1.getBoundingClientRect();
        var box = MessageBox.getBoundingClientRect();
        var centreX = (Math.max(area.left, 0) + Math.min(area.right, viewWidth)) / 2;
        var centreY = (Math.max(area.top, 0) + Math.min(area.bottom, viewHeight)) / 2;
        var left = Math.max(0, Math.min(centreX - box.width / 2, viewWidth - box.width));
        var top = Math.max(0, Math.min(centreY - box.height / 2, viewHeight - box.height));
        // The box's own lengths are scaled with it where CSS zooms it (a transform does not).
        var unit = zoomed ? scale : 1;
        MessageBox.style.left = left / unit + "px";
        MessageBox.style.top = top / unit + "px";
    }

    function pressedOnTheBox() {
        pressedTooSoon = performance.now() - messageShownAt < SETTLE_MS;
    }
    if (window.PointerEvent) {
        MessageBox.addEventListener("pointerdown", pressedOnTheBox);
    } else {
        MessageBox.addEventListener("touchstart", pressedOnTheBox);
        MessageBox.addEventListener("mousedown", pressedOnTheBox);
    }
    // A key held down since before the box opened (Enter on «Готово!») repeats into it: only a
    // new press counts.
    MessageBox.addEventListener("keydown", function (event) {
        if (event.repeat) {
            event.preventDefault();
        }
    }, true);

    MessageBox.addEventListener("cancel", function (event) {
        event.preventDefault();
        closeMessage();
    });
    // Enter or Space while the box itself has the focus, before its OK has it, presses OK.
    MessageBox.addEventListener("keydown", function (event) {
        if (event.target === MessageBox && !event.repeat &&
            (event.key === "Enter" || event.key === " ")) {
            event.preventDefault();
            closeMessage();
        }
    });
    MessageBox.addEventListener("close", closeMessage);
    MessageOk.addEventListener("click", function (event) {
        // A pointer's click counts its presses; a key's or a screen reader's has none.
        if (event.detail > 0 && pressedTooSoon) {
            return;
        }
        closeMessage();
    });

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
        var worker = null;
        try {
            worker = new Worker(TIMER);
            worker.onmessage = tick;
        } catch (error) {
            console.warn(error);
        }
        // Where workers cannot run, the page's own timer (slowed in a hidden tab).
        setInterval(tick, worker ? 1000 : 250);
        document.addEventListener("visibilitychange", tick);
    }

    // On a tablet or a phone the window fills the view's width, and its height where that is
    // less, never below its own size; a desktop browser keeps it as it is, but in a view a little
    // too short for it (a netbook's), which it fits, down to 0.9 ×. A view narrower than the
    // window has it in one column (the style sheet's rules that make_page writes), as it is.
    var fitted = { width: 0, height: 0 };
    var SHORT_VIEW_SCALE = 0.9;

    function fittingScale(touch, width, height) {
        // The column's controls are static; the window's are placed.
        if (window.getComputedStyle(Form1).position === "static") {
            return 1;
        }
        var across = width / Form1.offsetWidth, down = height / Form1.offsetHeight;
        if (touch) {
            return Math.max(1, Math.min(across, down));
        }
        return down < 1 && down >= SHORT_VIEW_SCALE ? down : 1;
    }

    function fit() {
        // The layout's view, which a phone browser zoomed out to a window wider than it does
        // not widen.
        var width = document.documentElement.clientWidth;
        var height = document.documentElement.clientHeight;
        var touch = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
        // A touch screen's view that has only grown shorter is its keyboard opening: the window
        // keeps its scale rather than jump.
        if (!touch || width !== fitted.width || height >= fitted.height) {
            fitted = { width: width, height: height };
            scale = fittingScale(touch, width, height);
            setScale(scale);
        }
        placeBox();
    }

    // Where CSS has no zoom (Firefox before 126) the window and the box are scaled by a
    // transform, the window with the room it takes kept below it.
    function setScale(scale) {
        var style = Form1.style;
        if (zoomed) {
            document.documentElement.style.setProperty("--scale", String(scale));
            return;
        }
        style.transformOrigin = MessageBox.style.transformOrigin = "0 0";
        style.transform = MessageBox.style.transform = scale === 1 ? "" : "scale(" + scale + ")";
        style.marginBottom = Form1.getBoundingClientRect().height - Form1.offsetHeight + "px";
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

    // Where the browser can keep the site, it does, once the test has begun: the next visit loads
    // without a connection. The folder's address without its final "/" is beyond the worker's
    // own reach; where the server lets it (Service-Worker-Allowed), a second registration
    // covers that address too.
    function keepForOffline() {
        if (!("serviceWorker" in navigator)) {
            return;
        }
        var workers = navigator.serviceWorker;
        var folder = location.pathname.replace(/[^\/]*$/, "");
        workers.register("service-worker.js").then(function () {
            if (folder.length > 1) {
                return workers.register("service-worker.js", { scope: folder.slice(0, -1) });
            }
        }).catch(function (error) {
            console.warn(error);
        });
    }

    // The test ready: the markup's word of a failed load goes, and a press of «Начать» made
    // while the page was loading starts it.
    function started() {
        ready = true;
        dropLoadFailed();
        if (startPressed && sheet().state === "Ready") {
            Button1Click();
        }
    }

    // A deferred script runs once the style sheet has come; without it the window is not drawn.
    // Asked of a rule that holds in every view (a narrow one has the window in a column).
    if (getComputedStyle(problem).maxWidth === "none") {
        fail(notLoaded);
        return;
    }
    fit();
    window.addEventListener("resize", fit);
    loadLogic().then(function (made) {
        logic = made.instance.exports;
        if (typeof logic._initialize === "function") {
            logic._initialize();
        }
        wire();
        return begin().then(started).then(keepForOffline);
    }, function (error) {
        console.error(error);
        if (error instanceof WebAssembly.CompileError || error instanceof WebAssembly.LinkError) {
            fail("Этот браузер не может запустить тест." + tooOld);
        } else {
            fail(notLoaded);
        }
    }).catch(function (error) {
        console.error(error);
        fail("Тест остановился из-за ошибки. Обновите страницу, чтобы начать заново.");
    });
})();
