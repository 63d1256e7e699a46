#!/bin/sh
# Installs the Debian packages that building, testing, packaging and benchmarking korvel need;
# clang 16 builds the sanitizer and fuzzing configuration; python3-jsonschema and python3-yaml
# check the chain schema, man-db lints the man page, dpkg-dev and file let CPack build the
# Debian package; unicode-data holds the files scripts/generate_break_properties.py reads.
# Run as root on Debian 12; packages already present are skipped.
set -eu

packages="g++ make cmake ninja-build pkg-config libyaml-dev libpcre2-dev nlohmann-json3-dev libgtest-dev libbenchmark-dev
clang-16 libclang-rt-16-dev python3-jsonschema python3-yaml man-db dpkg-dev file unicode-data"

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
        missing="$missing $package"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $missing >/dev/null
