// The test logic, compiled to WebAssembly: its loading, the few system calls it makes, and the
// texts passed to it and back.
var LOGIC = "@LOGIC_WASM@";
// The logic's size as built: a file that arrives shorter was cut on its way (a copy of the
// site still running, a connection lost), which is not the browser's fault.
var LOGIC_BYTES = Number("@LOGIC_BYTES@");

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
