#!/usr/bin/env sh
# Installs the build into a fresh prefix and runs the installed executable as a user would: a
# data request with the world's locale and zone (ICU's module) and a render (the drawing module).
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
exe="$prefix/bin/toval-widgets"
world="--containers $source/examples/scenarios/at-work --now 2026-12-18T09:30:00Z --locale ar --time-zone Asia/Riyadh"
# shellcheck disable=SC2086
"$exe" $world timeline | grep -q '"attTime": *"08:02"'
# shellcheck disable=SC2086
"$exe" $world render --family small --out "$prefix/small.png"
head -c 8 "$prefix/small.png" | od -An -c | grep -q 'P   N   G'
