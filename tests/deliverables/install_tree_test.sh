#!/bin/sh
# install_tree_test.sh BUILD-DIR SOURCE-DIR LOADABLE FRAMEWORK-BUNDLE HUDLET LIBRARY...: lays out the
# install tree, copies it to another folder, removes the original, checks that every deliverable there
# loads on its own and that Hudlet finds its bundle, and runs the registration form and the device demo
# from the copy. HUDLET and LIBRARY paths are relative to the tree.
set -eu
build=$1 source=$2 loadable=$3 framework_bundle=$4 hudlet=$5
shift 5
work=$(mktemp -d "${TMPDIR:-/tmp}/trelvo-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/first" >/dev/null
mkdir "$work/elsewhere"
cp -a "$work/first" "$work/elsewhere/tree"
rm -rf "$work/first"
tree="$work/elsewhere/tree"
# The checker exits right after loading, while the device task a plug-in starts at load may still run
# in the plug-in's code; the leak checker's stop-the-world at exit cannot follow such a thread (its
# dynamic TLS), so it is off for the checker (the host tests keep it on for the plug-in).
for library in "$@"; do
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$loadable" "$tree/$library"
done
HOME="$work" "$framework_bundle" "$tree/$hudlet"
"$source/tests/deliverables/registration_form_check.sh" "$tree"
"$source/scripts/demo" "$tree" >"$work/demo.out" 2>&1 || { cat "$work/demo.out"; exit 1; }
cat "$work/demo.out"
grep -q '^run: done$' "$work/demo.out"
grep -q 'ring step forward' "$work/demo.out"
