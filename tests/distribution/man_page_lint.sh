#!/bin/sh
# The man page renders at 80 columns without a warning from man or troff, and describes every
# option that `korvel --help` lists, for the version that `korvel --version` gives.
# Usage: man_page_lint.sh MAN_PAGE KORVEL
set -eu
page=$1
korvel=$2
# A locale the machine lacks would add man's own warning; C.UTF-8 is always there.
export LC_ALL=C.UTF-8

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    printf 'man reports:\n%s\n' "$warnings"
    exit 1
fi

rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
options=$("$korvel" --help | grep -oE -- '(^|[ ,])--?[A-Za-z][A-Za-z-]*' | tr -d ' ,')
status=0
for option in $options; do
    if ! printf '%s\n' "$rendered" | grep -qE -- "(^|[^A-Za-z-])$option([^A-Za-z-]|\$)"; then
        echo "the man page does not describe $option"
        status=1
    fi
done
version=$("$korvel" --version | sed 's/\x1b\[[0-9]*m//g')
if ! printf '%s\n' "$rendered" | tail -n 1 | grep -qF -- "$version"; then
    echo "the man page's footer does not name $version"
    status=1
fi
exit $status
