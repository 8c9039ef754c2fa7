// The offline copy's worker (service-worker.js), registered.
//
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
