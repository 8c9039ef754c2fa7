// Keeps the test's site in the browser, so that the page loads and runs without a connection
// after its first visit, and keeps only a complete build of it.
//
// The site's build.json lists every file of the build with its SHA-256 and size. A build is
// taken only when every file it lists has been fetched, asking the server (never trusting the
// browser's own copy unasked), and matches its digest and size; only then does it become the
// one the page is served from. A folder that is being copied (half of a build, or files of two
// builds) is never taken: the pupil keeps the last complete build, and gets the new one at the
// first visit after its copy is complete has been taken (a reload).
//
// The worker's caches are named after its folder: two copies of the site in two folders of one
// server keep a copy each, and each clears only its own old builds. A second registration, for
// the folder's address without its final "/", shares them and sends that address to the folder.
"use strict";

// The folder the site is in, whichever of its two addresses the registration is for.
var SCOPE = self.registration.scope.replace(/\/?$/, "/");
var BARE = SCOPE.slice(0, -1);
var PREFIX = "decimal-division-test " + SCOPE + " ";
// What says which build is current, and which was before it, in a cache of its own.
var STATE = PREFIX + "state";
var STATE_KEY = SCOPE + "build-state";
var MANIFEST = "build.json";
// The browser loads the worker itself; the pre-compressed copies are the server's business.
var NOT_KEPT = /(^|\/)(service-worker\.js|build\.json)$|\.gz$/;

function hex(buffer) {
    return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
        return (b < 16 ? "0" : "") + b.toString(16);
    }).join("");
}

// The files of a build.json ({"files": [{"name", "sha256", "bytes"}]}, as the site's build writes
// it), as [{name, sha256, size}].
function listedFiles(manifest) {
    return manifest.files.map(function (file) {
        return {name: String(file.name), sha256: String(file.sha256), size: Number(file.bytes)};
    }).filter(function (file) {
        return !NOT_KEPT.test(file.name);
    });
}

function readState() {
    return caches.open(STATE).then(function (cache) {
        return cache.match(STATE_KEY);
    }).then(function (found) {
        return found ? found.json() : {current: null, previous: null};
    });
}

function writeState(state) {
    return caches.open(STATE).then(function (cache) {
        return cache.put(STATE_KEY, new Response(JSON.stringify(state),
                                                 {headers: {"Content-Type": "application/json"}}));
    });
}

// Fetches one listed file and checks it. "no-cache" has the browser ask the server, which
// answers 304 for the copy the page has just loaded (nothing downloaded twice); a copy the
// server's validators wrongly let through fails the digest, and is fetched again whole.
function fetchChecked(file) {
    // The page itself as the pupils open it: the folder's address, which the browser has.
    var url = file.name === "index.html" ? SCOPE : new URL(file.name, SCOPE).href;
    function attempt(mode) {
        return fetch(url, {cache: mode, credentials: "same-origin"}).then(function (response) {
            if (!response.ok) {
                throw new Error(file.name + ": " + response.status);
            }
            return response.arrayBuffer().then(function (body) {
                if (body.byteLength !== file.size) {
                    throw new Error(file.name + ": " + body.byteLength + " bytes, not " + file.size);
                }
                return crypto.subtle.digest("SHA-256", body).then(function (digest) {
                    if (hex(digest) !== file.sha256) {
                        throw new Error(file.name + ": its SHA-256 is not the listed one");
                    }
                    var headers = new Headers();
                    headers.set("Content-Type", response.headers.get("Content-Type") ||
                                                "application/octet-stream");
                    return {name: file.name, response: new Response(body, {headers: headers})};
                });
            });
        });
    }
    return attempt("no-cache").catch(function () {
        return attempt("reload");
    });
}

// The build the server has now, taken when it is complete and not taken already. Resolves to
// whether the current build changed; rejects when the server's build is incomplete or
// unreachable (the current build stays).
var taking = null;
function takeBuild(mode) {
    if (taking) {
        return taking;
    }
    taking = fetch(new URL(MANIFEST, SCOPE).href, {cache: mode, credentials: "same-origin"})
        .then(function (response) {
            if (!response.ok) {
                throw new Error(MANIFEST + ": " + response.status);
            }
            return response.arrayBuffer();
        }).then(function (text) {
            return Promise.all([crypto.subtle.digest("SHA-256", text), readState()])
                .then(function (found) {
                    var build = hex(found[0]).slice(0, 16);
                    var state = found[1];
                    if (state.current === build) {
                        return false;
                    }
                    var files = listedFiles(JSON.parse(new TextDecoder().decode(text)));
                    if (!files.some(function (file) { return file.name === "index.html"; })) {
                        throw new Error(MANIFEST + " does not list index.html");
                    }
                    return Promise.all(files.map(fetchChecked)).then(function (checked) {
                        return caches.delete(PREFIX + build).then(function () {
                            return caches.open(PREFIX + build);
                        }).then(function (cache) {
                            return Promise.all(checked.map(function (file) {
                                return cache.put(new URL(file.name, SCOPE).href, file.response);
                            }));
                        });
                    }).then(function () {
                        // The build before stays for a page still running it (its faces and
                        // files it loads late); older ones go.
                        var next = {current: build, previous: state.current};
                        return writeState(next).then(function () {
                            return clearOldBuilds(next);
                        });
                    }).then(function () {
                        return true;
                    });
                });
        });
    taking.then(function () { taking = null; }, function () { taking = null; });
    return taking;
}

function clearOldBuilds(state) {
    return caches.keys().then(function (names) {
        return Promise.all(names.filter(function (name) {
            return name.indexOf(PREFIX) === 0 && name !== STATE &&
                   name !== PREFIX + state.current && name !== PREFIX + state.previous;
        }).map(function (name) {
            return caches.delete(name);
        }));
    });
}

self.addEventListener("install", function (event) {
    // A worker that can keep no build yet is not installed; the page asks again at its next
    // start. One that comes with a build already kept takes over whatever the folder holds.
    event.waitUntil(takeBuild("no-cache").catch(function (error) {
        return readState().then(function (state) {
            if (!state.current) {
                throw error;
            }
        });
    }).then(function () {
        return self.skipWaiting();
    }));
});

self.addEventListener("activate", function (event) {
    event.waitUntil(self.clients.claim());
});

function fromBuilds(request) {
    return readState().then(function (state) {
        var builds = [state.current, state.previous].filter(Boolean);
        function next(i) {
            if (i === builds.length) {
                return undefined;
            }
            return caches.open(PREFIX + builds[i]).then(function (cache) {
                return cache.match(request);
            }).then(function (found) {
                return found || next(i + 1);
            });
        }
        return next(0);
    });
}

// The page (whatever its address's query: ?lang=...) and its files from the current build;
// then, at each visit, a look for a new complete build, taken for the next one.
self.addEventListener("fetch", function (event) {
    var request = event.request;
    var url = new URL(request.url);
    if (request.method !== "GET" || url.origin !== self.location.origin) {
        return;
    }
    // The folder's address without its final "/": on to the folder, as the server would send it.
    if (request.mode === "navigate" && url.origin + url.pathname === BARE) {
        event.respondWith(Response.redirect(SCOPE + url.search, 301));
        return;
    }
    if (url.href.indexOf(SCOPE) !== 0) {
        return;
    }
    var path = url.href.slice(SCOPE.length).replace(/[?#].*$/, "");
    if (request.mode === "navigate") {
        if (path !== "" && path !== "index.html") {
            return;
        }
        event.respondWith(fromBuilds(new URL("index.html", SCOPE).href).then(function (found) {
            return found || fetch(request);
        }));
        event.waitUntil(takeBuild("no-cache").catch(function () {
            // Incomplete or unreachable: the current build stays.
        }));
        return;
    }
    event.respondWith(fromBuilds(url.origin + url.pathname).then(function (found) {
        return found || fetch(request);
    }));
});
