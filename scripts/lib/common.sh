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
    apt_get_waiting "" "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
        die "apt-get update failed"
    apt_get_waiting "" "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout="$APT_LOCK_TIMEOUT" \
        "${missing[@]}" ||
        die "apt-get install ${missing[*]} failed"
}

# How long a script waits for another apt or dpkg run (a PC updating itself in the background,
# another script installing what it needs) to let go of apt's locks before it gives up.
APT_LOCK_TIMEOUT="${APT_LOCK_TIMEOUT:-1200}"
APT_LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
    /var/cache/apt/archives/lock)

# apt_lock_holder ROOT: "PID (COMMAND) holds FILE" for the first of apt's and dpkg's locks in
# the system under ROOT ("" for this one) that a process holds; nothing when none is held.
# apt and dpkg lock with fcntl, which flock(1) cannot test; /proc/locks lists every such lock
# by device and inode ("1: POSIX  ADVISORY  WRITE 7795 fe:00:1234567 0 EOF"; a process waiting
# for one is listed with "->" and holds nothing).
apt_lock_holder() {
    local root="$1" file id pid command
    for file in "${APT_LOCKS[@]}"; do
        [ -e "$root$file" ] || continue
        id="$(stat -c '%Hd %Ld %i' "$root$file")" || continue
        # shellcheck disable=SC2086
        id="$(printf '%02x:%02x:%s' $id)"
        pid="$(awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks)"
        if [ -n "$pid" ]; then
            command="$(cat "/proc/$pid/comm" 2>/dev/null || echo "a process of another system")"
            printf '%s (%s) holds %s\n' "$pid" "$command" "$file"
            return
        fi
    done
}

# apt_get_waiting [--log FILE] ROOT COMMAND...: runs COMMAND, an apt-get of the system under
# ROOT ("" for this one), once no other apt or dpkg holds apt's locks there, saying what it
# waits for every half minute; with --log, COMMAND's output goes to the end of FILE. apt-get
# update (apt 2.6 of Debian 12, 3.0 of Debian 13) fails at once on a held lock of the package
# lists whatever DPkg::Lock::Timeout says (install and remove wait): one that fails so because
# another took the lock first is run again after it.
apt_get_waiting() {
    local output=
    if [ "$1" = --log ]; then
        output="$2"
        shift 2
    fi
    local root="$1" started=$SECONDS holder said=-30 errors status
    shift
    errors="$(mktemp)"
    while :; do
        while holder="$(apt_lock_holder "$root")" && [ -n "$holder" ]; do
            if [ $((SECONDS - started)) -ge "$APT_LOCK_TIMEOUT" ]; then
                rm -f "$errors"
                die "apt is still busy after $APT_LOCK_TIMEOUT s: $holder"
            fi
            if [ $((SECONDS - said)) -ge 30 ]; then
                log "waiting for apt: $holder ($((SECONDS - started)) s so far)"
                said=$SECONDS
            fi
            sleep 1
        done
        status=0
        if [ -z "$output" ]; then
            "$@" 2>"$errors" || status=$?
        else
            "$@" >>"$output" 2>"$errors" || status=$?
        fi
        if [ "$status" -ne 0 ] && grep -q 'Could not get lock' "$errors" &&
            [ $((SECONDS - started)) -lt "$APT_LOCK_TIMEOUT" ]; then
            if [ $((SECONDS - said)) -ge 30 ]; then
                log "waiting for apt: $(grep -m1 'Could not get lock' "$errors" | sed 's/^E: //')" \
                    "($((SECONDS - started)) s so far)"
                said=$SECONDS
            fi
            sleep 2
            continue
        fi
        if [ -z "$output" ]; then
            cat "$errors" >&2
        else
            cat "$errors" >>"$output"
        fi
        rm -f "$errors"
        return "$status"
    done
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
