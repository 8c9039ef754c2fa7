// One tab for each test.
//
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
