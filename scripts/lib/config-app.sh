# Sourced by the scripts that drive the configuration application from an install tree (the main
# job's demo and the end-to-end tests): its install, its programs, and its end.

# config_app_install BUILD-DIR ROOT: installs the build into ROOT (which doubles as the stand-in
# root) and names the programs used: app, window_control, quit, helper_control.
config_app_install() {
  cmake --install "$1" --prefix "$2" >/dev/null
  . "$1/install-paths.sh"
  app="$2/$config_app_exe_rel"
  window_control="$2/Applications/Stand-ins/WindowControl"
  quit="$2/Applications/Stand-ins/QuitApplication"
  helper_control="$2/Library/PreferencePanes/Trelvo.prefPane/Contents/Resources/TrelvoHelper.app/Contents/MacOS/TrelvoHelperControl"
}

# config_app_end_all [COMMAND...]: asks every program the application may have started, and the
# application, to quit (on exit); the requests go through COMMAND when given (as the user whose
# programs they are, for one).
config_app_end_all() {
  local name
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  for name in "Trelvo orbimenu Helper" "Trelvo orbimenu" "Trelvo iTunes Helper"; do
    [ -x "${quit:-}" ] && "$@" "$quit" "$name" >/dev/null 2>&1 || true
  done
  [ -x "${helper_control:-}" ] && "$@" "$helper_control" quit >/dev/null 2>&1 || true
  wait 2>/dev/null || true
}

# config_app_quit: sends the quit event to the application started as $app_pid and waits about
# twenty seconds for it to end; its exit status is then in app_status. Returns 1 when it did not end.
config_app_quit() {
  "$quit" "Trelvo orbimenu" >/dev/null || true
  for _ in $(seq 1 400); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$app_pid" 2>/dev/null && return 1
  app_status=0
  wait "$app_pid" || app_status=$?
  app_pid=""
}

# list_row SIGNATURE ID TEXT: the row number (from 0) of the first row of that list in the
# application's window whose first cell is TEXT; nothing when there is none.
list_row() {
  local line
  line=$("$window_control" "Trelvo orbimenu" list "$1" "$2" rows | cut -f1 | grep -nxF -- "$3" | head -n 1 | cut -d: -f1) || true
  [ -n "$line" ] && echo $((line - 1))
}

# nib_view NIB ID IDNUM ATTRIBUTE [DEFAULT]: an attribute of that view of a nib, as the window lays
# it out (a frame reads "LEFT TOP WIDTH HEIGHT"); DEFAULT when the view does not give it.
nib_view() {
  perl -ne 'BEGIN { ($id, $num, $attr, $default) = splice(@ARGV, 1) }
    if (/<view [^>]*\bid="\Q$id\E" idnum="\Q$num\E"/) { print /\b$attr="([^"]*)"/ ? $1 : $default; exit }' \
    "$1" "$2" "$3" "$4" "${5:-}"
}
