#!/bin/sh
# registration_form_check.sh TREE: starts the registration form from an install tree in a private
# HOME, runtime folder and root, takes its picture, quits it with the quit Apple event and checks its
# exit status and that its answers file is user-only.
set -eu
tree=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/trelvo-form-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/pictures" "$work/root"
mkdir -m 700 "$work/run"
export HOME="$work/home" TRELVO_STANDIN_DIR="$work/run" TRELVO_STANDIN_ROOT="$work/root"
"$tree/Applications/OSXRegAppKarvesta.app/Contents/MacOS/OSXRegAppKarvesta" 2>"$work/form.err" &
form=$!
tries=0
until pictures=$("$tree/Applications/Stand-ins/WindowControl" OSXRegAppKarvesta snapshot "$work/pictures" 2>/dev/null); do
  tries=$((tries + 1))
  [ "$tries" -lt 200 ] || { echo "the form did not come up"; cat "$work/form.err"; kill "$form"; exit 1; }
  sleep 0.05
done
[ "$(printf '%s\n' "$pictures" | grep -c '\.png$')" -eq 1 ] || { echo "pictures: $pictures"; exit 1; }
"$tree/Applications/Stand-ins/WindowControl" OSXRegAppKarvesta alert -1
"$tree/Applications/Stand-ins/QuitApplication" OSXRegAppKarvesta
status=0
wait "$form" || status=$?
[ "$status" -eq 0 ] || { echo "the form ended with status $status"; cat "$work/form.err"; exit 1; }
mode=$(stat -c %a "$HOME/Library/Preferences/com.karvesta.trelvo.registration.plist")
[ "$mode" = 600 ] || { echo "answers file mode $mode"; exit 1; }
echo "registration form: picture, quit, answers file $mode"
