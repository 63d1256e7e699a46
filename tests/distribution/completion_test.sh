#!/bin/sh
# The bash completion offers korvel's options for a word starting with a dash (the requests
# only as the first argument), the values of --progress and --color, nothing for a --set, and
# chain files and directories otherwise.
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

expect "--check --color= --exit-code --help --progress= --schema --set --stream --version -V -h " "-"
expect "--schema --set --stream " "--s"
expect "--check --color= --exit-code --progress= --set --stream " "a.yaml" "-"
expect "--progress=always --progress=auto " "a.yaml" "--progress=a"
expect "--color=never " "--color=n"
expect " " "a.yaml" "--set" ""
expect "a.yaml b.yml chains dir other with space.yaml " ""
expect "a.yaml b.yml chains dir other with space.yaml " "--exit-code" ""
expect "with space.yaml " "w"
expect "chains dir/d.yaml " "chains dir/"
exit $status
