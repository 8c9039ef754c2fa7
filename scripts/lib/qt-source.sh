# Shared by scripts/windows and scripts/web: the source of Debian's own qt6-base, the version of
# the host's Qt tools, fetched once into the cache and kept there for every build made from it.
# Needs CACHE_DIR, QT_SOURCE_VERSION, log and die.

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

# Prints the path of the unpacked, patched qt6-base source tree, fetching it first if the cache
# has none. Two scripts running at once fetch it once: the second waits for the first.
qt_source_tree() {
    local top="$CACHE_DIR/qt6-base-source-${QT_SOURCE_VERSION%%+*}" apt="$CACHE_DIR/apt" tree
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
        log "fetching the source of qt6-base $QT_SOURCE_VERSION"
        apt-get "${options[@]}" -qq update >&2 || die "apt-get update of the private source list failed"
        (cd "$top" && apt-get "${options[@]}" -qq source "qt6-base=$QT_SOURCE_VERSION" >/dev/null) ||
            die "apt-get source qt6-base=$QT_SOURCE_VERSION failed"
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

# build_qt_with_gtest WHAT WORK: builds Qt's base module from that source into QT_PREFIX with
# TOOLCHAIN, QT_OPTIONS and QT_CONFIGURE_EXTRA (options left out of the cache key), then
# GoogleTest from Debian's googletest source with GTEST_OPTIONS into the same prefix. Once: the
# finished build is marked .complete, and an interrupted one goes on in WORK where it stopped.
# Needs also JOBS, GTEST_VERSION and HOST_QT_CMAKE_DIR. With QT_TARGETS only those targets (and
# what they need) are built, and the build directories QT_UNBUILT, which hold nothing of them,
# are left out of the install; without, the whole module.
build_qt_with_gtest() {
    local what="$1" work="$2" source
    if [ -f "$QT_PREFIX/.complete" ]; then
        log "$what Qt: cached in $QT_PREFIX"
        return
    fi
    # Two builds of the same tree at once would write the same prefix: the second waits for the
    # first and then finds its result.
    mkdir -p "$CACHE_DIR"
    exec 9>"$QT_PREFIX.lock"
    flock 9
    if [ -f "$QT_PREFIX/.complete" ]; then
        exec 9>&-
        log "$what Qt: cached in $QT_PREFIX"
        return
    fi
    source="$(qt_source_tree)"
    mkdir -p "$work"
    rm -rf "$QT_PREFIX"

    log "building Qt's base module for $what into $QT_PREFIX (some minutes, once)"
    if [ ! -f "$work/build/build.ninja" ]; then
        cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
            -DCMAKE_INSTALL_PREFIX="$QT_PREFIX" \
            -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$HOST_QT_CMAKE_DIR" \
            "${QT_CONFIGURE_EXTRA[@]}" "${QT_OPTIONS[@]}" >"$work/configure.log" 2>&1 ||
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

    log "building GoogleTest $GTEST_VERSION for $what"
    cmake -S /usr/src/googletest -B "$work/gtest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$QT_PREFIX" -DBUILD_GMOCK=OFF \
        "${GTEST_OPTIONS[@]}" >"$work/gtest.log" 2>&1 &&
        cmake --build "$work/gtest" --parallel "$JOBS" >>"$work/gtest.log" 2>&1 &&
        cmake --install "$work/gtest" >>"$work/gtest.log" 2>&1 ||
        die "building GoogleTest failed; see $work/gtest.log"

    touch "$QT_PREFIX/.complete"
    rm -rf "$work"
    exec 9>&-
}
