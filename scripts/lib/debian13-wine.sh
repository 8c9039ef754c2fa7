# Debian 13's Wine (10.0) beside the host's, for what Debian 12's Wine 8.0 cannot do: host a UI
# Automation client (its CUIAutomation class is not registered, and a walk of a Qt window's tree
# freezes the program). Wine is installed into an overlay of the cached Debian 13 root
# (scripts/lib/debian13-root.sh), whose upper layer is a folder of its own: the root itself
# stays as it is for the other scripts that use it.
#   debian13_wine_overlay               prints the overlay's folder, making it first if needed
#   debian13_wine_headers               prints the folder of Wine's Windows headers in it
#   debian13_wine_run [--bind HOST[:IN]]... [--env NAME=VALUE]... -- CMD...
#                                       runs CMD as root in the root with Wine over it
# Needs log, die and ensure_packages (scripts/lib/common.sh) and scripts/lib/debian13-root.sh.

# Wine itself, its fonts, glibc's locale sources (the program runs in Russian) and the
# development package, whose Windows headers declare UI Automation's client interfaces.
DEBIAN13_WINE_PACKAGES=(wine wine64 fonts-wine locales libwine-dev)

_debian13_wine_path() {
    local key
    key="$(printf '%s\n' "${DEBIAN13_WINE_PACKAGES[@]}" ru_RU.UTF-8 | sha256sum | cut -c1-12)"
    printf '%s\n' "$(_debian13_path)-wine-$key"
}

debian13_wine_overlay() {
    local root overlay stamp
    root="$(debian13_root)"
    overlay="$(_debian13_wine_path)"
    # A root made anew needs its overlay made anew.
    stamp="$(stat -c %Y "$root/.complete")"
    if [ "$(cat "$overlay/.complete" 2>/dev/null)" != "$stamp" ]; then
        exec 5>"$overlay.lock"
        flock 5
        if [ "$(cat "$overlay/.complete" 2>/dev/null)" != "$stamp" ]; then
            log "installing Debian 13's Wine into an overlay of the Debian 13 root (once)"
            _debian13_as_root rm -rf "$overlay"
            mkdir -p "$overlay/upper" "$overlay/work" "$overlay/merged" "$overlay/scratch"
            # Nothing is installed into the root itself meanwhile.
            exec 6>"$root.apt.lock"
            flock 6
            _debian13_enter debian13_wine_overlay install "$root" "$overlay" -- bash -euc '
                apt-get -qq update
                DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
                apt-get clean
                localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
            ' install "${DEBIAN13_WINE_PACKAGES[@]}" >"$overlay.log" 2>&1 ||
                die "installing ${DEBIAN13_WINE_PACKAGES[*]} into the overlay failed; see $overlay.log"
            exec 6>&-
            printf '%s\n' "$stamp" >"$overlay/.complete"
        fi
        exec 5>&-
    fi
    printf '%s\n' "$overlay"
}

debian13_wine_headers() {
    local dir
    dir="$(debian13_wine_overlay)/upper/usr/include/wine/wine/windows"
    [ -f "$dir/uiautomationclient.h" ] || die "no uiautomationclient.h in $dir"
    printf '%s\n' "$dir"
}

debian13_wine_run() {
    local root overlay x11=()
    root="$(debian13_root)"
    overlay="$(debian13_wine_overlay)"
    # The host's X server, for Wine shows its windows on it.
    if [ -d /tmp/.X11-unix ]; then
        x11=(--bind /tmp/.X11-unix)
    fi
    _debian13_enter debian13_wine_run run "$root" "$overlay" "${x11[@]}" "$@"
}
