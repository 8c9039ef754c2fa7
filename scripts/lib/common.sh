# Shared by the scripts: install what is missing, configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="$ROOT/build"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# shellcheck source=packages.sh
source "$ROOT/scripts/lib/packages.sh"

# Each line of progress starts with the minutes and seconds since the script started, so that a
# log shows what each stage took.
log() { printf '==> [%d:%02d] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$*" >&2; }
die() {
    printf 'error: %s\n' "$*" >&2
    exit 1
}

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# Installs the Debian packages among "$@" that are not installed yet.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        is_installed "$package" || missing+=("$package")
    done
    [ "${#missing[@]}" -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
            sudo=(sudo)
        else
            die "these Debian packages are missing: ${missing[*]}
       Install them as root (apt-get install ${missing[*]}) or run this script as root
       or as a user who may use sudo."
        fi
    fi
    log "installing ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
        die "apt-get update failed"
    # Waits for another apt or dpkg run to finish rather than failing at once.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 \
        "${missing[@]}" ||
        die "apt-get install ${missing[*]} failed"
}

# configure_and_build PRESET [cmake --build options...]: configures and builds with the
# presets of that name in CMakePresets.json, which name the build folder and every option.
configure_and_build() {
    local preset="$1"
    shift
    (cd "$ROOT" && cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" --parallel "$JOBS" "$@")
}

# forget_other_qt DIR QT: a build folder that was configured with another cached Qt is configured
# afresh, since CMake keeps the Qt it first found whatever the preset now names.
forget_other_qt() {
    local dir="$1" qt="$2"
    if [ -f "$dir/CMakeCache.txt" ] && [ "$(cat "$dir/.qt-prefix" 2>/dev/null)" != "$qt" ]; then
        log "configuring $dir afresh for $qt"
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
    mkdir -p "$dir"
    printf '%s\n' "$qt" >"$dir/.qt-prefix"
}
