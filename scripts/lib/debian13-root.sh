# A minimal Debian 13 ("trixie") root, made once with debootstrap from the machine's own Debian
# archive and kept in the cache, for builds and tests that need Debian 13's packages on an older
# host. The machine's apt configuration stays as it is: the root has its own.
#   debian13_root                      prints the root's path, making it first if needed
#   debian13_install PKG...            installs into the root the packages it lacks
#   debian13_run [--bind HOST[:IN]]... [--env NAME=VALUE]... -- CMD...
#                                      runs CMD in the root as root, in a clean environment with
#                                      the given variables; its exit code passes through
# Needs log, die and ensure_packages (scripts/lib/common.sh). Needs root, or sudo.

DEBIAN13_SUITE=trixie
DEBIAN13_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/decimal-division-test"

# Root's commands run as root directly, or through sudo.
_debian13_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
        sudo "$@"
    else
        die "the Debian 13 root needs root: run this script as root or as a user who may use sudo"
    fi
}

# The machine's main Debian archive: the first URI of an entry for the host's own release (not
# its security or updates suites), from the deb822 files or the one-line lists.
_debian13_archive() {
    local codename file uri
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        uri="$(awk -v release="$codename" '
            BEGIN { RS = ""; FS = "\n" }
            {
                types = uris = suites = ""
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^Types:/) types = $i
                    if ($i ~ /^URIs:/) uris = $i
                    if ($i ~ /^Suites:/) suites = $i
                }
                if (types ~ / deb( |$)/ && (" " suites " ") ~ (" " release " ")) {
                    split(uris, field, /[ \t]+/)
                    print field[2]
                    exit
                }
            }' "$file")"
        [ -n "$uri" ] && printf '%s\n' "$uri" && return
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        uri="$(awk -v release="$codename" '
            $1 == "deb" {
                n = 2
                if ($2 ~ /^\[/) { while ($n !~ /\]$/) n++; n++ }
                if ($(n + 1) == release) { print $n; exit }
            }' "$file")"
        [ -n "$uri" ] && printf '%s\n' "$uri" && return
    done
    die "no Debian archive for '$codename' in the machine's apt sources"
}

_debian13_path() {
    local key
    key="$(printf '%s\n' "$DEBIAN13_SUITE" minbase "$(dpkg --print-architecture)" |
        sha256sum | cut -c1-12)"
    printf '%s\n' "$DEBIAN13_CACHE/debian13-root-$key"
}

debian13_root() {
    local root archive
    root="$(_debian13_path)"
    if [ ! -f "$root/.complete" ]; then
        ensure_packages debootstrap util-linux
        mkdir -p "$DEBIAN13_CACHE"
        exec 7>"$root.lock"
        flock 7
        if [ ! -f "$root/.complete" ]; then
            archive="$(_debian13_archive)"
            log "making a minimal Debian 13 root in $root (a minute or two, once)"
            _debian13_as_root rm -rf "$root"
            _debian13_as_root debootstrap --variant=minbase "$DEBIAN13_SUITE" "$root" "$archive" \
                >"$root.log" 2>&1 || die "debootstrap failed; see $root.log"
            _debian13_as_root touch "$root/.complete"
        fi
        exec 7>&-
    fi
    printf '%s\n' "$root"
}

# _debian13_enter WHO MODE ROOT OVERLAY [--bind HOST[:IN]]... [--env NAME=VALUE]... -- CMD...
# runs CMD as root in a clean environment, chrooted into what MODE says (WHO names the caller in
# errors):
#   plain     ROOT itself (OVERLAY is empty)
#   install   the overlay folder OVERLAY over ROOT; what CMD writes goes to OVERLAY's upper layer
#   run       OVERLAY's upper layer over ROOT, read only: what CMD writes outside its binds goes
#             to a layer in memory that ends with it, so that runs at once share nothing
# OVERLAY holds the folders upper, work, merged and scratch. The binds are mounted after the
# root's own /tmp, so that one may go below it.
_debian13_enter() {
    local who="$1" mode="$2" root="$3" overlay="$4" binds=() env=() spec
    shift 4
    while [ "$#" -gt 0 ]; do
        case "$1" in
        --bind)
            binds+=("$2")
            shift 2
            ;;
        --env)
            env+=("$2")
            shift 2
            ;;
        --)
            shift
            break
            ;;
        *) die "$who: unknown option $1" ;;
        esac
    done
    [ "$#" -gt 0 ] || die "$who: no command"
    for spec in "${binds[@]}"; do
        [ -d "${spec%%:*}" ] || die "$who: no directory ${spec%%:*}"
    done
    # Everything is mounted in a mount namespace of its own, which ends with the command: nothing
    # stays mounted, however the command ends.
    # shellcheck disable=SC2016
    _debian13_as_root unshare --mount --propagation private -- bash -euc '
        mode="$1" root="$2" overlay="$3" nbinds="$4"
        shift 4
        case "$mode" in
        install)
            layers="lowerdir=$root,upperdir=$overlay/upper,workdir=$overlay/work"
            ;;
        run)
            mkdir -p "$overlay/scratch"
            mount -t tmpfs tmpfs "$overlay/scratch"
            mkdir "$overlay/scratch/upper" "$overlay/scratch/work"
            layers="lowerdir=$overlay/upper:$root,upperdir=$overlay/scratch/upper,workdir=$overlay/scratch/work"
            ;;
        esac
        if [ "$mode" != plain ]; then
            mount -t overlay overlay -o "$layers" "$overlay/merged"
            root="$overlay/merged"
        fi
        mount -t proc proc "$root/proc"
        mount --rbind /sys "$root/sys"
        mount --rbind /dev "$root/dev"
        mount -t tmpfs tmpfs "$root/tmp"
        touch "$root/etc/resolv.conf"
        mount --bind -o ro /etc/resolv.conf "$root/etc/resolv.conf"
        while [ "$nbinds" -gt 0 ]; do
            host="${1%%:*}" inside="${1#*:}"
            [ "$inside" = "$1" ] && inside="$host"
            mkdir -p "$root$inside"
            mount --rbind "$host" "$root$inside"
            shift
            nbinds=$((nbinds - 1))
        done
        nenv="$1"
        shift
        env=()
        while [ "$nenv" -gt 0 ]; do
            env+=("$1")
            shift
            nenv=$((nenv - 1))
        done
        exec chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
            HOME=/root LANG=C.UTF-8 "${env[@]}" "$@"
    ' "$who" "$mode" "$root" "$overlay" "${#binds[@]}" "${binds[@]}" \
        "${#env[@]}" "${env[@]}" "$@"
}

debian13_run() {
    local root
    root="$(debian13_root)"
    _debian13_enter debian13_run plain "$root" "" --env "TERM=${TERM:-dumb}" "$@"
}

debian13_install() {
    local root missing=() package
    root="$(debian13_root)"
    exec 6>"$root.apt.lock"
    flock 6
    local installed
    installed="$(debian13_run -- dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null |
        awk '/ install ok installed$/ { print $1 }' || true)"
    for package in "$@"; do
        grep -qxF "$package" <<<"$installed" || missing+=("$package")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        if [ ! -f "$root/var/lib/apt/.lists-fetched" ]; then
            apt_get_waiting "$root" debian13_run -- apt-get -qq update >&2 ||
                die "apt-get update in the Debian 13 root failed"
            _debian13_as_root touch "$root/var/lib/apt/.lists-fetched"
        fi
        log "installing into the Debian 13 root: ${missing[*]}"
        : >"$root.apt.log"
        apt_get_waiting --log "$root.apt.log" "$root" debian13_run -- \
            env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            -o DPkg::Lock::Timeout="$APT_LOCK_TIMEOUT" "${missing[@]}" ||
            die "apt-get install ${missing[*]} in the Debian 13 root failed; see $root.apt.log"
        debian13_run -- apt-get clean
    fi
    exec 6>&-
}
