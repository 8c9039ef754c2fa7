# scripts/web's stages for the site on real servers and in a second browser, sourced by it:
# the offline copy and a school's deployments against Debian's nginx and Apache (private
# instances on free ports of the loopback, no system service) as well as the suite's own
# server, what those servers send and the page under a content policy, whole keyboard runs in
# Firefox ESR, Chromium and WebKitGTK from nginx, WebKitGTK and Firefox also without what their
# older versions lack, and duplicated tabs, full and blocked storage over plain http from nginx
# on the machine's own address in Chromium and Firefox ESR.

# The first visit's download, faces included, as the server sent it.
WEB_DOWNLOAD_BUDGET=$((150 * 1024))

# web_servers_tests SITE_DIR FIGURES_DIR
web_servers_tests() {
    local site="$1" figures="$2" tests="$ROOT/tests/web" kind
    mkdir -p "$figures"
    for kind in node nginx apache; do
        log "the page's offline copy from $kind"
        node "$tests/offline.mjs" --site "$site" --server "$kind" --budget "$WEB_DOWNLOAD_BUDGET" \
            --figures "$figures/offline-$kind.json" ||
            die "the page's offline copy failed from $kind"
    done
    for kind in node nginx; do
        log "a school's copies of the site on $kind: half copied, mixed, two folders, rsync"
        node "$tests/deploy.mjs" --site "$site" --server "$kind" ||
            die "the page's worker kept a broken copy on $kind"
    done
    log "what node, nginx and Apache send, and the page under a content policy"
    node "$tests/headers.mjs" --site "$site" --server node --server nginx --server apache ||
        die "the servers' answers or the content policy failed"
    for kind in chromium firefox; do
        log "one test per pupil over plain http from this machine's own address, in $kind"
        node "$tests/tabs.mjs" --site "$site" --browser "$kind" ||
            die "a duplicated tab, full or blocked storage let a test through twice in $kind"
    done
    log "whole keyboard runs from nginx in Firefox ESR and in Chromium"
    node "$tests/keyboard_run.mjs" --site "$site" --server nginx --browser firefox ||
        die "the keyboard run failed in Firefox ESR"
    node "$tests/keyboard_run.mjs" --site "$site" --server nginx --browser chromium ||
        die "the keyboard run failed in Chromium from nginx"
    log "whole keyboard runs from nginx in WebKitGTK, as it is and without what Safari before 15.4 lacks"
    node "$tests/keyboard_run.mjs" --site "$site" --server nginx --browser webkit ||
        die "the keyboard run failed in WebKitGTK"
    node "$tests/keyboard_run.mjs" --site "$site" --server nginx --browser webkit \
        --without dialog,locks,streaming,bigint ||
        die "the keyboard run failed in WebKitGTK without <dialog>, Web Locks, instantiateStreaming and BigInt"
    node "$tests/keyboard_run.mjs" --site "$site" --server nginx --browser firefox \
        --without dialog,locks ||
        die "the keyboard run failed in Firefox ESR without <dialog> and Web Locks"
}
