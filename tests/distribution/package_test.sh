#!/bin/sh
# `cmake --install` with a prefix lays out the installed files, and CPack's Debian package holds
# them under /usr, with control data whose Depends names the package of every shared library the
# binary links; the unpacked korvel answers --version and runs an installed example.
# Usage: package_test.sh BUILD_DIR
set -eu
build=$(realpath "$1")
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
status=0
fail() {
    echo "$*"
    status=1
}

installed_files="bin/korvel
share/bash-completion/completions/korvel
share/doc/korvel/README.md
share/doc/korvel/chain-format.md
share/doc/korvel/examples/failure.yaml
share/doc/korvel/examples/hello.yaml
share/korvel/chain.schema.json
share/man/man1/korvel.1"

# Every file listed is there, under the prefix.
check_layout() {
    for file in $installed_files; do
        [ -f "$1/$file" ] || fail "missing after installation: $1/$file"
    done
}

cmake --install "$build" --prefix "$workdir/prefix" >/dev/null
check_layout "$workdir/prefix"

if ! (cd "$workdir" && cpack --config "$build/CPackConfig.cmake" -B "$workdir/package") \
    >"$workdir/cpack.log" 2>&1; then
    cat "$workdir/cpack.log"
    exit 1
fi
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$workdir/package/korvel_${version}_amd64.deb"
[ -f "$deb" ] || { fail "no package named $(basename "$deb")"; exit 1; }

dpkg-deb -x "$deb" "$workdir/root"
check_layout "$workdir/root/usr"

field() {
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = korvel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
libraries=$(readelf -d "$workdir/root/usr/bin/korvel" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in $libraries; do
    # ldd shows "name => path"; the dynamic loader, which the static C++ runtime names, it shows
    # by its path alone.
    path=$(ldd "$workdir/root/usr/bin/korvel" |
        awk -v lib="$library" '$1 == lib { print $3 } $1 ~ ("/" lib "$") { print $1 }')
    # dpkg knows a library by the path its package ships, with or without /usr in front.
    owner=""
    for candidate in "$path" "$(realpath "$path")" "/usr$path" "${path#/usr}"; do
        owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1) || true
        [ -z "$owner" ] || break
    done
    if [ -z "$owner" ]; then
        fail "no installed Debian package holds $library ($path)"
        continue
    fi
    case ", $depends" in
    *", $owner "* | *", $owner,"* | *", $owner") ;;
    *) fail "Depends ($depends) lacks $owner, the package of $library" ;;
    esac
done

korvel="$workdir/root/usr/bin/korvel"
[ "$("$korvel" --version | sed 's/\x1b\[[0-9]*m//g')" = "korvel $version" ] ||
    fail "the packaged korvel's --version does not say $version"
TMPDIR=$workdir "$korvel" "$workdir/root/usr/share/doc/korvel/examples/hello.yaml" \
    >"$workdir/hello.json" || fail "the packaged korvel did not run hello.yaml"
grep -q '"status": "ok"' "$workdir/hello.json" || fail "hello.yaml did not end ok"
"$korvel" --schema >"$workdir/printed.json"
cmp -s "$workdir/root/usr/share/korvel/chain.schema.json" "$workdir/printed.json" ||
    fail "the installed schema is not the one --schema prints"
exit $status
