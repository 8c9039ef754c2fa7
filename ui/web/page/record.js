// The record kept across a reload, and the marks of the tests handed in.

var RECORD = "decimal-division-test.record";
var GRADED = "decimal-division-test.graded.";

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
