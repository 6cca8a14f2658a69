#!/usr/bin/env bash
# "vek --check" finds nothing in the demo command file beside the example scenery and library
# object, and leaves the directory as it was.
#
#   demo_check.sh VEK VEK_EXAMPLE DEMO.DAT WORKDIR
set -euo pipefail
vek=$(realpath "$1")
vek_example=$(realpath "$2")
demo=$(realpath "$3")
work=$4
rm -rf "$work"
mkdir -p "$work"
"$vek_example" "$work" >/dev/null
cp "$demo" "$work/DEMO.DAT"
cd "$work"
before=$(ls -l --time-style=+%s.%N)
status=0
findings=$("$vek" --check demo) || status=$?
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
  printf 'vek --check DEMO: status %s\n%s\n' "$status" "$findings" >&2
  exit 1
fi
if [ "$(ls -l --time-style=+%s.%N)" != "$before" ]; then
  echo "vek --check changed the directory" >&2
  exit 1
fi
