#!/usr/bin/env bash
# A linked prefix (the suite's own, a screen's) shares the checkout prefix's installation
# but none of the files programs write: a file of the profile rewritten in the copy stays
# as it was in the checkout's prefix, while a system library is still one file for both.
# Usage: linked_prefix_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
export KZ_BUILD_DIR=$2
copy="$KZ_BUILD_DIR/wineprefix-linked-test"
unset KZ_SCREEN
export KZ_WINE_PREFIX="$copy"
. "$source_dir/tools/wine-env.sh"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

base="$kz_shared_prefix"
WINEPREFIX="$base" kz_set_up_prefix
written=$(ls -d "$base"/drive_c/users/*/Temp | head -1)
[ -d "$written" ] || { echo "FAILED: the checkout's prefix has no profile with a temporary folder"; exit 1; }
profile_file="$written/kz_linked_prefix_test.txt"
echo "from the checkout's prefix" >"$profile_file"
trap 'rm -f "$profile_file"; rm -rf "$copy"' EXIT

rm -rf "$copy"
kz_linked_prefix
copied_file="$copy/drive_c/${profile_file#"$base/drive_c/"}"
[ -f "$copied_file" ] || fail "the copy lacks the profile's file"
# Rewritten in place, as a program's CREATE_ALWAYS does.
echo "from the copy" 1<>"$copied_file"
[ "$(cat "$profile_file")" = "from the checkout's prefix" ] ||
  fail "rewriting the copy's profile file rewrote the checkout's: $(cat "$profile_file")"

library=drive_c/windows/system32/kernel32.dll
[ "$(stat -c %i "$base/$library")" = "$(stat -c %i "$copy/$library")" ] ||
  fail "the copy's system library is not the checkout's file: each copy would cost the whole installation"

[ $failures -eq 0 ] && echo "passed"
exit $((failures > 0))
