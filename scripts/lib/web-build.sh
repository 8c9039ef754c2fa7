#!/usr/bin/env bash
# scripts/web's build, run inside the Debian 13 root: cross-builds Qt's base module from Debian
# 13's qt6-base source with its Emscripten (once, into the cache), builds the program and its
# logic tests in WEB_BUILD_DIR, runs the logic tests under node and makes the sites.
# Needs CACHE_DIR and WEB_BUILD_DIR (paths the root sees as the host does).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=qt-source.sh
source "$ROOT/scripts/lib/qt-source.sh"
# shellcheck source=qt-options.sh
source "$ROOT/scripts/lib/qt-options.sh"

: "${CACHE_DIR:?}" "${WEB_BUILD_DIR:?}"
EMSCRIPTEN_ROOT=/usr/share/emscripten

# emcc's JavaScript tools use Debian's node modules; node's own fetch would make the test
# programs that Emscripten makes for node take it for a browser.
export NODE_PATH=/usr/share/nodejs

QT_SOURCE_VERSION="$(dpkg-query -W -f='${source:Version}' qt6-base-dev)"
GTEST_VERSION="$(dpkg-query -W -f='${Version}' googletest)"
EMSCRIPTEN_VERSION="$(dpkg-query -W -f='${Version}' emscripten)"

# Qt's toolchain file finds Emscripten through an SDK folder: its emscripten folder, with a
# .emscripten file naming it. Debian's Emscripten is one tree and brings its own settings.
EMSDK_DIR="$CACHE_DIR/emsdk-$EMSCRIPTEN_VERSION"
if [ ! -f "$EMSDK_DIR/.emscripten" ]; then
    mkdir -p "$EMSDK_DIR"
    ln -sfn "$EMSCRIPTEN_ROOT" "$EMSDK_DIR/emscripten"
    printf "EMSCRIPTEN_ROOT = emsdk_path + '/emscripten'\n" >"$EMSDK_DIR/.emscripten"
fi
export EMSDK="$EMSDK_DIR"
TOOLCHAIN="$EMSCRIPTEN_ROOT/cmake/Modules/Platform/Emscripten.cmake"

# Beside the shared options (qt-options.sh), only what the program uses: Core, Gui and Widgets,
# static (as Qt builds for WebAssembly), with no threads, so that any web server can serve the
# page without cross-origin isolation, and without WebAssembly SIMD, which older browsers lack.
# Built as a unity build, which Qt 6.8 supports: Emscripten's compiler starts slowly, and fewer,
# larger files take a quarter less time on two cores (the download grows by 0.1 %).
QT_OPTIONS=(
    "${QT_SHARED_OPTIONS[@]}"
    -DCMAKE_BUILD_TYPE=MinSizeRel
    -DBUILD_SHARED_LIBS=OFF
    -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten
    -DFEATURE_thread=OFF
    -DFEATURE_sse2=OFF
    -DFEATURE_testlib=OFF
    -DQT_UNITY_BUILD=ON
)
QT_KEY="$(qt_cache_key "$QT_SOURCE_VERSION" "$GTEST_VERSION" "$EMSCRIPTEN_VERSION" "${QT_OPTIONS[@]}")"
export DDT_WEB_QT="$CACHE_DIR/qt-${QT_SOURCE_VERSION%%+*}-wasm-$QT_KEY"
# GoogleTest as the program is built: no threads, exceptions caught.
GTEST_OPTIONS=(-Dgtest_disable_pthreads=ON -DCMAKE_CXX_FLAGS="-sDISABLE_EXCEPTION_CATCHING=0")

# The web preset of CMakePresets.json, with the cached Qt; the build folder is build-web/.
build_program() {
    log "building the program and its logic tests for WebAssembly in $WEB_BUILD_DIR"
    forget_other_qt "$WEB_BUILD_DIR" "$DDT_WEB_QT"
    configure_and_build web
}

run_logic_tests() {
    log "running the logic tests under node"
    (cd "$ROOT" && ctest --preset web --parallel "$JOBS")
}

# make_site DIR PROGRAM WIDTH HEIGHT: the page, its service worker, the program's two files and
# the icons in DIR, each also gzipped beside it (file.gz) for servers that send such files as
# they are.
make_site() {
    local dir="$1" program="$2" width="$3" height="$4" file version page
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$WEB_BUILD_DIR/bin/$program.js" "$WEB_BUILD_DIR/bin/$program.wasm" "$dir/"
    cp "$ROOT/ui/icons/decimal-division-test.svg" "$ROOT/ui/icons/decimal-division-test.png" "$dir/"
    # The build's version, for the offline cache's name: what the site's files hold.
    version="$(cat "$dir"/* "$ROOT"/ui/web/page/* | sha256sum | cut -c1-12)"
    for page in index.html service-worker.js; do
        sed -e "s/@PROGRAM@/$program/g" -e "s/@WIDTH@/$width/g" -e "s/@HEIGHT@/$height/g" \
            -e "s/@WASM_BYTES@/$(stat -c %s "$dir/$program.wasm")/g" -e "s/@VERSION@/$version/g" \
            "$ROOT/ui/web/page/$page" >"$dir/$page"
    done
    for file in "$dir"/*; do
        case "$file" in *.png) continue ;; esac
        gzip -9 -n -k "$file"
    done
}

build_qt_with_gtest WebAssembly "$QT_SOURCE_VERSION" "$DDT_WEB_QT" "$TOOLCHAIN" "${QT_OPTIONS[@]}" \
    -- "${GTEST_OPTIONS[@]}"
build_program
run_logic_tests
make_site "$WEB_BUILD_DIR/site" decimal-division-test 553 489
# scripts/bench's floor: one label, built, linked and served as the program is.
make_site "$WEB_BUILD_DIR/bench-site" baseline-qt 553 489
