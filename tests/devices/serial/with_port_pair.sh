#!/usr/bin/env bash
# Runs a test program with two COM ports of the Wine prefix joined to each other: a
# pair of pseudo-terminals relayed by socat stands in for a null-modem cable. The
# program finds the two port names in KZ_SERIAL_PAIR; creating the file named by
# KZ_SERIAL_CUT ends the relay, as when a port goes away while it is open.
# Usage: with_port_pair.sh COMMAND...
set -u
prefix="${WINEPREFIX:-${KZ_BUILD_DIR:?}/wineprefix}"
dir=$(mktemp -d)
first=com8
second=com9
socat pty,raw,echo=0,link="$dir/a" pty,raw,echo=0,link="$dir/b" >/dev/null 2>&1 &
relay=$!
for _ in $(seq 50); do
  [ -e "$dir/a" ] && [ -e "$dir/b" ] && break
  sleep 0.1
done
if [ -e "$dir/a" ] && [ -e "$dir/b" ] && [ -d "$prefix/dosdevices" ]; then
  ln -sfn "$dir/a" "$prefix/dosdevices/$first"
  ln -sfn "$dir/b" "$prefix/dosdevices/$second"
  export KZ_SERIAL_PAIR="COM8 COM9"
  export KZ_SERIAL_CUT="Z:${dir//\//\\}\\cut"
  (while kill -0 "$relay" 2>/dev/null; do
     [ -e "$dir/cut" ] && kill "$relay" 2>/dev/null
     sleep 0.05
   done) &
else
  echo "with_port_pair: no pseudo-terminal pair (socat missing or the prefix not made yet)" >&2
fi
status=0
"$@" || status=$?
rm -f "$prefix/dosdevices/$first" "$prefix/dosdevices/$second"
kill "$relay" 2>/dev/null
wait "$relay" 2>/dev/null
rm -rf "$dir"
exit $status
