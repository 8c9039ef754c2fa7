#!/usr/bin/env bash
# scripts/web's build, run inside the Debian 13 root: GoogleTest for WebAssembly with its
# Emscripten (once, into the cache), then the page's logic module, its window (written from the
# window's layout), its faces and the logic tests in WEB_BUILD_DIR; runs the logic tests under
# node and makes the site in WEB_BUILD_DIR/site (ui/web/make_site.mjs).
# Needs CACHE_DIR and WEB_BUILD_DIR (paths the root sees as the host does).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=qt-options.sh
source "$ROOT/scripts/lib/qt-options.sh"

: "${CACHE_DIR:?}" "${WEB_BUILD_DIR:?}"
TOOLCHAIN=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# emcc's JavaScript tools use Debian's node modules; node's own fetch would make the test
# programs that Emscripten makes for node take it for a browser.
export NODE_PATH=/usr/share/nodejs

GTEST_VERSION="$(dpkg-query -W -f='${Version}' googletest)"
EMSCRIPTEN_VERSION="$(dpkg-query -W -f='${Version}' emscripten)"
# GoogleTest as the logic tests are built: no threads, exceptions caught.
GTEST_OPTIONS=(-DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON
    -DCMAKE_CXX_FLAGS="-sDISABLE_EXCEPTION_CATCHING=0")
GTEST_KEY="$(qt_cache_key "$GTEST_VERSION" "$EMSCRIPTEN_VERSION" "${GTEST_OPTIONS[@]}")"
export DDT_WEB_GTEST="$CACHE_DIR/gtest-${GTEST_VERSION%%-*}-wasm-$GTEST_KEY"

# Once per GoogleTest and Emscripten; a second build at once waits for the first.
build_gtest() {
    [ -f "$DDT_WEB_GTEST/.complete" ] && return
    mkdir -p "$CACHE_DIR"
    exec 9>"$DDT_WEB_GTEST.lock"
    flock 9
    if [ ! -f "$DDT_WEB_GTEST/.complete" ]; then
        log "building GoogleTest $GTEST_VERSION for WebAssembly into $DDT_WEB_GTEST"
        local work="$DDT_WEB_GTEST.work"
        rm -rf "$work" "$DDT_WEB_GTEST"
        cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
            -DCMAKE_INSTALL_PREFIX="$DDT_WEB_GTEST" "${GTEST_OPTIONS[@]}" >"$work.log" 2>&1 &&
            cmake --build "$work" --parallel "$JOBS" >>"$work.log" 2>&1 &&
            cmake --install "$work" >>"$work.log" 2>&1 ||
            die "building GoogleTest failed; see $work.log"
        touch "$DDT_WEB_GTEST/.complete"
        rm -rf "$work" "$work.log"
    fi
    exec 9>&-
}

build_page() {
    log "building the page and the logic tests for WebAssembly in $WEB_BUILD_DIR"
    configure_and_build web
}

run_logic_tests() {
    log "running the logic tests under node"
    (cd "$ROOT" && ctest --preset web --parallel "$JOBS")
}

build_gtest
build_page
run_logic_tests
log "making the site in $WEB_BUILD_DIR/site"
node "$ROOT/ui/web/make_site.mjs" "$WEB_BUILD_DIR" "$WEB_BUILD_DIR/site" ||
    die "making the site failed"
