# Shared by the Wine wrappers: the private prefix, a virtual display, the wineserver.
# KZ_BUILD_DIR names the build tree that holds the prefix (the cross build by default).
# KZ_WINE_PREFIX names another prefix of the checkout (a test suite run's own, so that
# nothing run beside the suite moves its focus or its regional settings); like the
# prefix of a KZ_SCREEN, it is a copy of the checkout's (see kz_linked_prefix).
: "${KZ_BUILD_DIR:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/win}"
# Wine takes only an absolute prefix, and a relative tree would name another folder once a
# test changes its working directory.
case "$KZ_BUILD_DIR" in /*) ;; *) KZ_BUILD_DIR="$PWD/$KZ_BUILD_DIR" ;; esac
kz_shared_prefix="$KZ_BUILD_DIR/wineprefix"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# A prefix has one wineserver, so every wrapper that runs programs in it at the same time
# (a ./kz run beside ./kz test, a server script beside its client) is a member of one
# session: the first member starts the wineserver and, when it has no DISPLAY, a virtual
# display; the last one to leave stops them. No member ever ends what another is using.
kz_use_prefix() {
  export WINEPREFIX="$1"
  kz_session="$WINEPREFIX.session"
}
kz_use_prefix "${KZ_WINE_PREFIX:-$kz_shared_prefix}"
kz_member=""

# KZ_SCREEN=WIDTHxHEIGHT: a private display of that size. The size of the screen belongs to
# the wineserver, which belongs to the prefix, so such a session has a prefix of its own (a
# copy of the one it was started from) and a display of its own, whatever display the
# caller had.
if [ -n "${KZ_SCREEN:-}" ]; then
  [[ $KZ_SCREEN =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || { echo "wine-env: KZ_SCREEN is WIDTHxHEIGHT, not $KZ_SCREEN" >&2; exit 2; }
  kz_use_prefix "$WINEPREFIX-$KZ_SCREEN"
  unset DISPLAY
fi

# KZ_DESKTOP=NAME: a desktop of its own, for a program that depends on the activation or
# the focus (a test marked DESKTOP): any other program that shows a window on a shared
# desktop takes the activation, and with it the keyboard and an open menu. Like a
# KZ_SCREEN's, its session has a prefix (a copy) and a display of its own.
if [ -n "${KZ_DESKTOP:-}" ]; then
  [[ $KZ_DESKTOP =~ ^[A-Za-z0-9_]+$ ]] || { echo "wine-env: KZ_DESKTOP is a name of letters, digits and _, not $KZ_DESKTOP" >&2; exit 2; }
  kz_use_prefix "$WINEPREFIX-desktop-$KZ_DESKTOP"
  unset DISPLAY
fi

# Bumped whenever the prefix set-up below changes, so that existing prefixes are set up again.
kz_prefix_ready=".kz-ready-2"

kz_wine_prefix() {
  if [ "$WINEPREFIX" = "$kz_shared_prefix" ]; then kz_set_up_prefix; else kz_linked_prefix; fi
}

kz_set_up_prefix() {
  local kz_prefix_marker="$WINEPREFIX/$kz_prefix_ready"
  [ -f "$kz_prefix_marker" ] && return 0
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  # Without a window manager, managed windows make every DestroyWindow wait for one.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # A crash ends the program at once with a non-zero status: the debugger prints the fault's
  # address and a backtrace on the console instead of waiting in a dialog nobody can click.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
  # Tahoma comes with Wine's own fonts; the prefix needs its own copy.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  cp -n /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null || true
  rm -f "$WINEPREFIX"/.kz-ready*
  touch "$kz_prefix_marker"
}

# A copy of the checkout's prefix, made again when that one was set up anew. Wine only
# reads the system's own folders, the bulk of a prefix: those are links. Everything else
# (the registry, the users' folders with their Temp, the Windows folder's own files) is the
# copy's own, so that a file written in place in one prefix never changes another.
kz_linked_prefix() {
  local own="$WINEPREFIX" entry members
  local copied="$own/.kz-copied-2"  # bumped whenever the copy below changes
  [ -f "$copied" ] && [ "$copied" -nt "$kz_shared_prefix/$kz_prefix_ready" ] && return 0
  # An older copy in use by other members stays as it is until a run finds it unused.
  members=$(compgen -G "$kz_session/members/*" | wc -l)
  [ -d "$own/drive_c" ] && [ "$members" -gt 1 ] && return 0
  # Set up in its own session's turn, as two copies made at once would set it up twice.
  (kz_use_prefix "$kz_shared_prefix"; kz_session_locked kz_set_up_prefix)
  rm -rf "$own"; mkdir -p "$own/drive_c/windows"
  for entry in "$kz_shared_prefix"/drive_c/* "$kz_shared_prefix"/drive_c/windows/*; do
    case "${entry#"$kz_shared_prefix"/drive_c/}" in
      windows) ;;
      windows/system32|windows/winsxs|windows/resources|windows/globalization) cp -al "$entry" "$own/drive_c/windows/" ;;
      windows/*) cp -a "$entry" "$own/drive_c/windows/" ;;
      "Program Files") cp -al "$entry" "$own/drive_c/" ;;
      *) cp -a "$entry" "$own/drive_c/" ;;
    esac
  done
  cp -a "$kz_shared_prefix/dosdevices" "$kz_shared_prefix"/*.reg "$kz_shared_prefix/.update-timestamp" "$own/"
  touch "$copied"
}

# A process as "pid.start-time", which a later process of the same id does not match;
# fails when the process is gone (or ended, waiting to be reaped).
kz_process_tag() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  read -ra fields <<<"${stat##*) }"
  [ "${fields[0]}" != Z ] || return 1
  echo "$1.${fields[19]}"
}

kz_alive() { [ -n "$1" ] && [ "$(kz_process_tag "${1%%.*}" 2>/dev/null)" = "$1" ]; }

# Runs "$@" holding the session's lock; the programs it starts do not inherit the lock.
kz_session_locked() {
  local fd status=0
  mkdir -p "$kz_session/members"
  exec {fd}>>"$kz_session/lock"
  flock "$fd"
  "$@" {fd}>&- || status=$?
  flock -u "$fd"
  exec {fd}>&-
  return $status
}

# Forgets members that ended without leaving (killed, or their machine's shell gone).
kz_session_prune() {
  local member
  for member in "$kz_session"/members/*; do
    [ -e "$member" ] || continue
    kz_alive "$(basename "$member")" || rm -f "$member"
  done
}

kz_session_empty() { ! compgen -G "$kz_session/members/*" >/dev/null; }

# Stops what the session started: every Wine process of the prefix and the virtual display.
kz_session_stop() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  local xvfb
  xvfb=$(cat "$kz_session/xvfb" 2>/dev/null) || true
  if kz_alive "$xvfb"; then
    kill "${xvfb%%.*}" 2>/dev/null
    # Not our child (its starter may have left long ago): wait until it is gone.
    for _ in $(seq 50); do kz_alive "$xvfb" || break; sleep 0.1; done
  fi
  rm -f "$kz_session/xvfb" "$kz_session/display"
}

# The session's virtual display, started when it has none. Xvfb picks a free display
# itself, so sessions of other checkouts never share one; it runs in a session of its own,
# so that stopping the member that started it (a time-out ending a process group) leaves it.
kz_session_display() {
  local xvfb
  xvfb=$(cat "$kz_session/xvfb" 2>/dev/null) || true
  if ! kz_alive "$xvfb"; then
    local fifo n="" pid
    fifo=$(mktemp -u); mkfifo "$fifo"
    setsid Xvfb -displayfd 3 -screen 0 "${KZ_SCREEN:-1024x768}x24" -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
    pid=$!
    read -r -t 10 n <"$fifo" || true
    rm -f "$fifo"
    [ -n "$n" ] || { echo "wine-env: the virtual display did not start" >&2; return 1; }
    kz_process_tag "$pid" >"$kz_session/xvfb"
    echo ":$n" >"$kz_session/display"
  fi
  cat "$kz_session/display"
}

kz_session_enter() {
  kz_session_prune
  # Members that died without leaving may have left their session behind.
  kz_session_empty && kz_session_stop
  kz_member=$(kz_process_tag $$)
  touch "$kz_session/members/$kz_member"
  if [ -z "${DISPLAY:-}" ]; then
    DISPLAY=$(kz_session_display) || { rm -f "$kz_session/members/$kz_member"; kz_member=""; return 1; }
    export DISPLAY
  fi
  kz_wine_prefix
  wineserver -p >/dev/null 2>&1 || true   # kept alive so each program starts quickly
}

kz_session_leave() {
  rm -f "$kz_session/members/$kz_member"
  kz_session_prune
  kz_session_empty && kz_session_stop
  return 0
}

kz_wine_start() { kz_session_locked kz_session_enter; }

# A run of the test suite: the first of the tree's run folders whose session has no member,
# with a prefix, a session and a virtual display of its own, so that suites side by side
# share nothing that Wine keeps (the desktop and its focus, the registry, the regional
# settings, the prefix's files). The folder is found and its session joined in one turn,
# so that a second run starting meanwhile takes the next folder.
kz_test_run_start() {
  local runs="$KZ_BUILD_DIR/test-runs" fd n=0 status=0
  mkdir -p "$runs"
  exec {fd}>>"$runs/lock"
  flock "$fd"
  while :; do
    n=$((n + 1))
    kz_use_prefix "$runs/$n/wineprefix"
    kz_session_locked kz_session_prune {fd}>&-
    kz_session_empty && break
  done
  export KZ_WINE_PREFIX="$WINEPREFIX"
  unset DISPLAY KZ_SCREEN
  # The programs this starts (the wineserver, the display) do not inherit the lock.
  kz_wine_start {fd}>&- || status=$?
  flock -u "$fd"
  exec {fd}>&-
  return $status
}

kz_wine_stop() {
  [ -n "$kz_member" ] || return 0
  kz_session_locked kz_session_leave
  kz_member=""
}
