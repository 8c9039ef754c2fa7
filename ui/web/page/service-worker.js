// Keeps the test's site in the browser, so that the page loads and runs without a connection
// after its first visit. One cache per build: a new build brings a new copy of this file, which
// the browser installs as a new worker, and its cache replaces the old one.
"use strict";
var CACHE = "decimal-division-test-@VERSION@";
var SITE = ["./", @SITE_FILES@];

self.addEventListener("install", function (event) {
    // The files were just loaded by the page: with the server's validators, the browser's own
    // cache answers most of these requests without downloading them again.
    event.waitUntil(caches.open(CACHE).then(function (cache) {
        return cache.addAll(SITE);
    }).then(function () {
        return self.skipWaiting();
    }));
});

self.addEventListener("activate", function (event) {
    event.waitUntil(caches.keys().then(function (names) {
        return Promise.all(names.filter(function (name) {
            return name.indexOf("decimal-division-test-") === 0 && name !== CACHE;
        }).map(function (name) {
            return caches.delete(name);
        }));
    }).then(function () {
        return self.clients.claim();
    }));
});

// The site's files from the cache (the page whatever its address's query, ?lang=...), anything
// else from the network.
self.addEventListener("fetch", function (event) {
    if (event.request.method !== "GET") {
        return;
    }
    var url = new URL(event.request.url);
    var page = event.request.mode === "navigate" ? new Request("./") : event.request;
    event.respondWith(caches.open(CACHE).then(function (cache) {
        return cache.match(page, {ignoreSearch: url.pathname.slice(-1) === "/" ||
                                                event.request.mode === "navigate"});
    }).then(function (found) {
        return found || fetch(event.request);
    }));
});
