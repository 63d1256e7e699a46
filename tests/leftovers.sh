#!/bin/sh
# Usage: leftovers.sh DIR
# Run after the whole suite, whose tests all had DIR as TMPDIR: fails when a process that a test
# started (it inherited that TMPDIR, or one inside it) still runs, or when DIR is not empty.
set -u
dir=$1

suite_processes() {
    for environ in /proc/[0-9]*/environ; do
        # A zombie or a process gone meanwhile has nothing to read.
        if tr '\0' '\n' 2>/dev/null <"$environ" | grep -q "^TMPDIR=$dir"; then
            pid=${environ#/proc/}
            echo "${pid%/environ}"
        fi
    done
}

# A process killed by the last test may take a moment to go.
tries=0
left=$(suite_processes)
while [ -n "$left" ] && [ "$tries" -lt 20 ]; do
    sleep 0.1
    tries=$((tries + 1))
    left=$(suite_processes)
done

status=0
if [ -n "$left" ]; then
    echo "Processes started by tests are still running:"
    for pid in $left; do
        ps -o pid=,args= -p "$pid"
    done
    status=1
fi
if [ -n "$(ls -A "$dir")" ]; then
    echo "Left in the tests' TMPDIR $dir:"
    ls -A "$dir"
    status=1
fi
exit $status
