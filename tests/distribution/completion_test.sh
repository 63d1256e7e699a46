#!/bin/sh
# The bash completion offers korvel's options for a word starting with a dash, chain files and
# directories otherwise, and nothing after the first argument.
# Usage: completion_test.sh COMPLETION_SCRIPT
set -eu
script=$(realpath "$1")
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
cd "$workdir"
mkdir "chains dir" other
touch a.yaml b.yml c.txt "with space.yaml" "chains dir/d.yaml" yaml

# Prints what the completion offers for the words given, the last being the one completed.
offers() {
    bash -c '. "$1"; shift; COMP_WORDS=(korvel "$@"); COMP_CWORD=$#; _korvel
             printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' completion "$script" "$@"
}

status=0
expect() {
    expected=$1
    shift
    actual=$(offers "$@")
    if [ "$actual" != "$expected" ]; then
        echo "for korvel $*: expected '$expected', got '$actual'"
        status=1
    fi
}

expect "--help --schema --version -V -h " "-"
expect "--schema " "--s"
expect "a.yaml b.yml chains dir other with space.yaml " ""
expect "with space.yaml " "w"
expect "chains dir/d.yaml " "chains dir/"
expect " " "a.yaml" ""
exit $status
