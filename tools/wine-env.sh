# Shared by the Wine wrappers: the private prefix, a virtual display, the wineserver.
# KZ_BUILD_DIR names the build tree that holds the prefix (the cross build by default).
: "${KZ_BUILD_DIR:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/win}"
export WINEPREFIX="$KZ_BUILD_DIR/wineprefix"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

kz_xvfb_pid=""

# Bumped whenever the prefix set-up below changes, so that existing prefixes are set up again.
kz_prefix_marker="$WINEPREFIX/.kz-ready-2"

kz_wine_prefix() {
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

kz_wine_start() {
  if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display itself, so sessions started side by side never share one.
    local fifo n=""
    fifo=$(mktemp -u); mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    kz_xvfb_pid=$!
    read -r -t 10 n <"$fifo" || true
    rm -f "$fifo"
    [ -n "$n" ] || { echo "wine-env: the virtual display did not start" >&2; return 1; }
    export DISPLAY=":$n"
  fi
  kz_wine_prefix
  wineserver -p >/dev/null 2>&1 || true   # kept alive so each program starts quickly
}

kz_wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$kz_xvfb_pid" ]; then kill "$kz_xvfb_pid" 2>/dev/null; wait "$kz_xvfb_pid" 2>/dev/null; fi
  kz_xvfb_pid=""
}
