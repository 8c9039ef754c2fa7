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
