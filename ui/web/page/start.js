// The page's start, once every part before it is in place.

// A deferred script runs once the style sheet has come; without it the window is not drawn.
// The time left's live region is out of sight by the sheet's rule in every view (where the
// view is narrower than the window, the window itself is not placed).
if (getComputedStyle(TimeLeftAnnouncer).position !== "absolute") {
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
