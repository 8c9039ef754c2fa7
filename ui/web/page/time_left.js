// The timers and the time left: the clock's ticks (timer.js, the worker, where it runs) and
// what the window shows and says of the time.
var TIMER = "@TIMER_JS@";
var announcementCleared = 0;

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

// Started once the logic is loaded.
function startTimer() {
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
