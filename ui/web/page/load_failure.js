// What the page says where its test cannot run: the markup's own word for a page whose script or
// logic never comes, which goes once the test is ready, and the browser's lacks, found before
// anything else runs.
var problem = document.getElementById("problem");
// The markup's own word for a page whose script or logic never comes; the page takes it away
// once its test is ready, or says what went wrong instead.
var loadFailed = document.getElementById("LoadFailed");
var tooOld = " Откройте страницу в другом браузере или в новой версии этого: в Chrome, " +
    "Firefox, Edge, Safari или Яндекс Браузере.";
var notLoaded = "Не удалось загрузить тест. Проверьте подключение к сети и обновите страницу.";

function dropLoadFailed() {
    if (loadFailed && loadFailed.parentNode) {
        loadFailed.parentNode.removeChild(loadFailed);
    }
}

function fail(text) {
    dropLoadFailed();
    document.getElementById("Form1").hidden = true;
    problem.textContent = text;
    problem.hidden = false;
}

// Whether the browser refuses to compile WebAssembly at all (a content policy without
// 'wasm-unsafe-eval'), tried on the smallest module there is; every browser says so its own
// way, and some only after the page has chosen its message.
function wasmRefused() {
    try {
        return !(new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])));
    } catch (error) {
        return true;
    }
}

// The logic needs WebAssembly's first version alone, and passes no 64-bit number.
if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("Этот браузер не может показать тест: он не умеет запускать WebAssembly." + tooOld);
    return;
}
// Edge before 79 runs WebAssembly but cannot pass the logic its texts.
if (typeof TextEncoder !== "function" || typeof TextDecoder !== "function") {
    fail("Этот браузер не может показать тест." + tooOld);
    return;
}
if (wasmRefused()) {
    fail("Настройки сайта (его политика безопасности содержимого) не дают браузеру " +
         "запустить тест: WebAssembly запрещён. Попросите администратора сайта разрешить " +
         "'wasm-unsafe-eval'.");
    return;
}
