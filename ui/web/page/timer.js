// Wakes the page four times a second. A hidden tab's own timers are slowed by the browser to one
// a minute after a while; a worker's run on, so that the time limit is kept to the second.
"use strict";
setInterval(function () { postMessage(0); }, 250);
