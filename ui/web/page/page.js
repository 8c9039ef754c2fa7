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

    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function" ||
        typeof BigInt !== "function") {
        fail("Этот браузер не может показать тест: он не умеет запускать WebAssembly." + tooOld);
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
        return { dividend: cells[1], divisor: cells[3], verdict: cells[5], answer: cells[6] };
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
        setText(Label77, sheet.gradeLabel);
        Label77.hidden = !sheet.gradeLabelVisible;
        setText(Label78, sheet.separatorLabel);
        sheet.rows.forEach(function (row, i) {
            var cells = rowCells[i];
            setText(cells.dividend, row.dividend);
            setText(cells.divisor, row.divisor);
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

    var store = null;
    try {
        store = window.sessionStorage;
    } catch (error) {
        store = null;
    }
    var shared = null;
    try {
        shared = window.localStorage;
    } catch (error) {
        shared = null;
    }
    var lastRecord = "";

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
        lastRecord = record;
        try {
            if (record) {
                store.setItem(RECORD, record);
            } else {
                store.removeItem(RECORD);
            }
        } catch (error) {
            console.warn(error);
        }
    }

    function testId() {
        return output(logic.ddt_test_id());
    }

    function gradedElsewhere(id) {
        try {
            return shared !== null && shared.getItem(GRADED + id) !== null;
        } catch (error) {
            return false;
        }
    }

    function markGraded(id) {
        try {
            if (shared) {
                shared.setItem(GRADED + id, String(Date.now()));
            }
            if (store) {
                store.removeItem(RECORD);
            }
        } catch (error) {
            console.warn(error);
        }
    }

    // One tab holds a test: its lock, for as long as the tab shows it. A tab that cannot have it
    // within two seconds (a duplicate of a tab that still runs the test) gets a new test.
    function holdTest(id) {
        if (!navigator.locks || typeof AbortController !== "function") {
            return Promise.resolve(true);
        }
        var abort = new AbortController();
        var timer = setTimeout(function () { abort.abort(); }, 2000);
        return new Promise(function (resolve) {
            navigator.locks.request("decimal-division-test." + id, { signal: abort.signal },
                function () {
                    clearTimeout(timer);
                    resolve(true);
                    return new Promise(function () {});
                }).catch(function () {
                resolve(false);
            });
        });
    }

    // --- the test --------------------------------------------------------------------------------

    function separator() {
        var asked = /[?&]lang=(ru|en)\b/.exec(location.search);
        var language = asked ? asked[1] : (navigator.languages && navigator.languages[0]) ||
            navigator.language || "ru";
        try {
            var parts = new Intl.NumberFormat(language).formatToParts(1.5);
            for (var i = 0; i < parts.length; ++i) {
                if (parts[i].type === "decimal") {
                    return parts[i].value;
                }
            }
        } catch (error) {
            console.warn(error);
        }
        return ",";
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

    MessageBox.addEventListener("cancel", function (event) {
        event.preventDefault();
        closeMessage();
    });
    // Enter or Space while the box itself has the focus, before its OK has it, presses OK.
    MessageBox.addEventListener("keydown", function (event) {
        if (event.target === MessageBox && (event.key === "Enter" || event.key === " ")) {
            event.preventDefault();
            closeMessage();
        }
    });
    MessageBox.addEventListener("close", closeMessage);
    MessageOk.addEventListener("click", closeMessage);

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
    // less, never below its own size; a desktop browser keeps it as it is.
    function fit() {
        var touch = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
        var scale = 1;
        if (touch) {
            scale = Math.max(1, Math.min(window.innerWidth / Form1.offsetWidth,
                                         window.innerHeight / Form1.offsetHeight));
        }
        document.documentElement.style.setProperty("--scale", String(scale));
    }

    // A test put back after a reload, or a new one; says why where the tab's test cannot come
    // back.
    function begin() {
        var record = store ? store.getItem(RECORD) : null;
        var notice = "";
        if (record) {
            setInput(record);
            if (logic.ddt_resume(performance.now(), Date.now()) !== 0) {
                notice = "Сохранённый тест повреждён или изменён: начат новый тест.";
                record = null;
            } else if (gradedElsewhere(testId())) {
                notice = "Этот тест уже сдан: начат новый тест.";
                record = null;
            }
        }
        if (!record) {
            newTest();
        }
        return holdTest(testId()).then(function (held) {
            if (!held) {
                newTest();
                notice = "Этот тест идёт в другой вкладке: здесь начат новый тест.";
                return holdTest(testId());
            }
            return true;
        }).then(function () {
            Notice.textContent = notice;
            show(sheet());
            Form1.removeAttribute("aria-busy");
            if (record) {
                showTimeLeft();
                keepRecord();
                entries[0].focus();
                tick();
            } else if (store) {
                store.removeItem(RECORD);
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
    if (getComputedStyle(Form1).position !== "relative") {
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
