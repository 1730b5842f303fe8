#!/usr/bin/env bash
# Runs a test program with the default sound device writing to a file: ALSA's file device,
# behind Wine's ALSA driver, so that what a tone or a buffer sends can be read back. The
# program finds the file in KZ_AUDIO_CAPTURE. Each run has a file of its own, so that runs
# side by side (two test suites) never write into each other's.
# Usage: with_audio_capture.sh COMMAND...
set -u
dir=$(mktemp -d)
printf 'pcm.!default { type file; slave.pcm "null"; file "%s/played.raw"; format "raw" }\n' "$dir" >"$dir/asound.conf"
export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$dir/asound.conf"
export KZ_AUDIO_CAPTURE="$dir/played.raw"
status=0
"$@" || status=$?
rm -rf "$dir"
exit $status
