// The early press.
//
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

// The test ready: the markup's word of a failed load goes, and a press of «Начать» made
// while the page was loading starts it.
function started() {
    ready = true;
    dropLoadFailed();
    if (startPressed && sheet().state === "Ready") {
        Button1Click();
    }
}
