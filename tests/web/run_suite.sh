#!/bin/sh
# run_suite.sh WHAT FAILURE COMMAND...: one of the page's suites (tests/web/CMakeLists.txt),
# which says WHAT it runs as it starts and, where COMMAND fails, FAILURE as its last line.
what="$1"
failure="$2"
shift 2
printf '==> %s\n' "$what"
"$@"
status=$?
if [ "$status" -ne 0 ]; then
    printf 'error: %s\n' "$failure" >&2
fi
exit "$status"
