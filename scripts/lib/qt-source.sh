# Shared by scripts/windows and scripts/web: the source of Debian's own qt6-base, the version of
# the host's Qt tools, fetched once into the cache and kept there for every build made from it;
# and the build of Qt's base module and GoogleTest from it. Needs log, die and JOBS (common.sh).

# Where the cross-built Qts and their source are kept, and the CMake packages of the host's Qt,
# whose tools (moc, rcc, uic) the cross-built Qts and the programs built with them use.
CACHE_DIR="${CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/decimal-division-test}"
HOST_QT_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake

# A deb-src entry for each deb entry of the machine's own apt sources, in a directory of our own:
# apt-get reads it and keeps its lists there through -o options, so the machine's
# configuration stays as it is.
write_source_entries() {
    local dir="$1" file
    rm -rf "$dir/sources.list.d"
    mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/cache/archives/partial"
    : >"$dir/sources.list"
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -n -E 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$file" >>"$dir/sources.list"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk '/^Types:/ && / deb( |$)/ { print "Types: deb-src"; next } { print }' "$file" \
            >"$dir/sources.list.d/$(basename "$file")"
    done
}

# qt_source_tree VERSION: prints the path of the unpacked, patched source tree of qt6-base
# VERSION, fetching it into the cache first if the cache has none. Two scripts running at once
# fetch it once: the second waits for the first.
qt_source_tree() {
    local version="$1"
    local top="$CACHE_DIR/qt6-base-source-${version%%+*}" apt="$CACHE_DIR/apt" tree
    mkdir -p "$CACHE_DIR"
    exec 8>"$CACHE_DIR/qt6-base-source.lock"
    flock 8
    if [ ! -f "$top/.complete" ]; then
        rm -rf "$top"
        mkdir -p "$top"
        write_source_entries "$apt"
        local options=(
            -o "Dir::Etc::SourceList=$apt/sources.list"
            -o "Dir::Etc::SourceParts=$apt/sources.list.d"
            -o "Dir::State::Lists=$apt/lists"
            -o "Dir::Cache=$apt/cache"
        )
        # apt's download user could not reach a directory in root's home.
        [ "$(id -u)" -eq 0 ] && options+=(-o APT::Sandbox::User=root)
        log "fetching the source of qt6-base $version"
        apt-get "${options[@]}" -qq update >&2 || die "apt-get update of the private source list failed"
        (cd "$top" && apt-get "${options[@]}" -qq source "qt6-base=$version" >/dev/null) ||
            die "apt-get source qt6-base=$version failed"
        rm -f "$top"/*.tar.* "$top"/*.dsc
        touch "$top/.complete"
    fi
    exec 8>&-
    tree="$(find "$top" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)"
    [ -n "$tree" ] || die "no qt6-base source tree in $top"
    printf '%s\n' "$tree"
}

# install_qt_without BUILD DIRECTORY...: installs what BUILD built, directory by directory, but
# for the DIRECTORY subtrees (relative to BUILD), whose targets were not built: Qt's install
# rules take every target's files as there.
install_qt_without() {
    local build="$1" dir sub skipped
    shift
    local pending=("$build")
    while [ "${#pending[@]}" -gt 0 ]; do
        dir="${pending[0]}"
        pending=("${pending[@]:1}")
        cmake -DCMAKE_INSTALL_LOCAL_ONLY=ON -P "$dir/cmake_install.cmake" || return 1
        while IFS= read -r sub; do
            for skipped in "$@"; do
                [ "$sub" = "$build/$skipped" ] && continue 2
            done
            pending+=("$sub")
        done < <(sed -n 's|^ *include("\(.*\)/cmake_install\.cmake")$|\1|p' \
            "$dir/cmake_install.cmake")
    done
}

# patched_source_tree SOURCE COPY PATCH...: COPY made a copy of the tree SOURCE (its files hard
# links to SOURCE's, but for the ones the patches change) with the PATCHes applied; the cached
# tree itself stays as it came.
patched_source_tree() {
    local source="$1" copy="$2" patch file
    shift 2
    rm -rf "$copy"
    cp -al "$source" "$copy"
    for patch in "$@"; do
        while read -r file; do
            cp --remove-destination "$source/$file" "$copy/$file"
        done < <(sed -n 's|^+++ [^/]*/\([^\t]*\).*|\1|p' "$patch")
        patch -d "$copy" -p1 --quiet <"$patch" || return 1
    done
}

# build_qt_with_gtest WHAT VERSION PREFIX TOOLCHAIN [QT_OPTION...] [-- GTEST_OPTION...]
# Builds Qt's base module from the source of qt6-base VERSION into PREFIX with the CMake
# TOOLCHAIN file and the QT_OPTIONs, then GoogleTest from Debian's googletest source with the
# GTEST_OPTIONs into the same prefix; WHAT names the platform in the log. Once: the finished
# build is marked .complete, and an interrupted one goes on where it stopped (in PREFIX.work).
# With QT_TARGETS set (an array), only those targets and what they need are built, and the
# build directories QT_UNBUILT, which hold nothing of them, are left out of the install; without
# it, the whole module. Both are left out of the cache key: they choose what of the same
# configuration is built. With QT_PATCHES set (an array of patch files), Qt is built from a copy
# of the source with them applied; the caller's key must cover their content.
build_qt_with_gtest() {
    local what="$1" version="$2" prefix="$3" toolchain="$4" source
    shift 4
    local qt_options=() gtest_options=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        qt_options+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    gtest_options=("$@")
    local work="$prefix.work"

    if [ -f "$prefix/.complete" ]; then
        log "$what Qt: cached in $prefix"
        return
    fi
    # Two builds of the same tree at once would write the same prefix: the second waits for the
    # first and then finds its result.
    mkdir -p "$(dirname "$prefix")"
    exec 9>"$prefix.lock"
    flock 9
    if [ -f "$prefix/.complete" ]; then
        exec 9>&-
        log "$what Qt: cached in $prefix"
        return
    fi
    source="$(qt_source_tree "$version")"
    mkdir -p "$work"
    if [ -n "${QT_PATCHES+set}" ] && [ "${#QT_PATCHES[@]}" -gt 0 ]; then
        patched_source_tree "$source" "$work/source" "${QT_PATCHES[@]}" ||
            die "applying ${QT_PATCHES[*]} to the source of Qt failed"
        source="$work/source"
    fi
    rm -rf "$prefix"

    log "building Qt's base module for $what into $prefix (some minutes, once)"
    if [ ! -f "$work/build/build.ninja" ]; then
        cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$HOST_QT_CMAKE_DIR" \
            "${qt_options[@]}" >"$work/configure.log" 2>&1 ||
            die "configuring Qt failed; see $work/configure.log"
    fi
    if [ -n "${QT_TARGETS+set}" ]; then
        cmake --build "$work/build" --parallel "$JOBS" --target "${QT_TARGETS[@]}" \
            >"$work/build.log" 2>&1 || die "building Qt failed; see $work/build.log"
        install_qt_without "$work/build" ${QT_UNBUILT+"${QT_UNBUILT[@]}"} \
            >"$work/install.log" 2>&1 ||
            die "installing Qt failed; see $work/install.log"
    else
        cmake --build "$work/build" --parallel "$JOBS" >"$work/build.log" 2>&1 ||
            die "building Qt failed; see $work/build.log"
        cmake --install "$work/build" >"$work/install.log" 2>&1 ||
            die "installing Qt failed; see $work/install.log"
    fi

    log "building GoogleTest $(dpkg-query -W -f='${Version}' googletest) for $what"
    cmake -S /usr/src/googletest -B "$work/gtest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF \
        "${gtest_options[@]}" >"$work/gtest.log" 2>&1 &&
        cmake --build "$work/gtest" --parallel "$JOBS" >>"$work/gtest.log" 2>&1 &&
        cmake --install "$work/gtest" >>"$work/gtest.log" 2>&1 ||
        die "building GoogleTest failed; see $work/gtest.log"

    touch "$prefix/.complete"
    rm -rf "$work"
    exec 9>&-
}
