#!/usr/bin/env bash
# Checks vek-dump as scripts use it, on the example scenery and library object, the demo's
# created file and export file and, when the benchmark generator exists, the benchmark sceneries:
#   dump_check.sh VEK VEK_DUMP VEK_EXAMPLE WORKDIR [VEK_MAKE_SCENERIES]
# Every file's text, piped into --assemble, gives the same bytes; the JSON parses and names its
# format; an annotation edited in the text changes the file; and git, told to use vek-dump for
# *.SCN, shows the demo's changes as element lines.
set -euo pipefail
vek=$1 dump=$2 example=$3 work=$4 make_sceneries=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work/demo"
"$example" "$work/demo" >/dev/null
cp "$here/../../examples/DEMO.DAT" "$work/demo/"
(cd "$work/demo" && "$vek" DEMO </dev/null >/dev/null) || fail "the demo run failed"

sceneries=("$work/demo/EXAMPLE.SCN" "$work/demo/DEMO.SCN" "$work/demo/HANGAR.LIB"
           "$work/demo/BUILDING.EXP")
if [ -n "$make_sceneries" ] && [ -x "$make_sceneries" ]; then
  "$make_sceneries" "$work/bench" >/dev/null
  sceneries+=("$work"/bench/S*.SCN)
fi
for scenery in "${sceneries[@]}"; do
  "$dump" "$scenery" | "$dump" --assemble - "$work/again.scn" || fail "assembling $scenery"
  cmp "$scenery" "$work/again.scn" || fail "$scenery came back different"
  "$dump" --offsets "$scenery" >"$work/offsets.txt"
  "$dump" --assemble "$work/offsets.txt" "$work/again.scn"
  cmp "$scenery" "$work/again.scn" || fail "$scenery came back different from --offsets"
  "$dump" --json "$scenery" | python3 -c '
import json, sys
document = json.load(sys.stdin)
assert document["format"] == "vek-dump" and document["formatVersion"] == 1, document["format"]
' || fail "JSON of $scenery"
done
echo "round trip and JSON: ${#sceneries[@]} files"

# The demo recoloured line 1 to day 7; the text's annotation says day 9 instead.
"$dump" "$work/demo/DEMO.SCN" |
  sed '/element line \[5\] #1 /s/day 7 (Sky blue)/day 9 (Sky blue)/' >"$work/edited.txt"
"$dump" --assemble "$work/edited.txt" "$work/edited.scn" || fail "assembling the edited text"
cmp -s "$work/demo/DEMO.SCN" "$work/edited.scn" && fail "the edited annotation changed nothing"
"$dump" "$work/edited.scn" | grep -q '^  element line \[5\] #1 .* day 9 (Yellow)  dusk 6' ||
  fail "line 1 is not day 9 after the edit"
echo "annotation edit: line 1 is day 9"

if command -v git >/dev/null; then
  repo=$work/repo
  mkdir -p "$repo"
  cd "$repo"
  git init -q .
  printf '*.SCN diff=vek\n*.scn diff=vek\n' >>.gitattributes
  git config diff.vek.textconv "$dump"
  cp "$work/demo/EXAMPLE.SCN" FIELD.SCN
  git add . && git -c user.name=check -c user.email=check@localhost commit -qm source
  cp "$work/demo/DEMO.SCN" FIELD.SCN
  git diff >"$work/field.diff"
  grep -q '^Binary files' "$work/field.diff" && fail "git diff saw binary files"
  # The demo gives the lines of colour 7 time-of-day colours, among other things.
  grep -q '^-  element line \[5\] #1 .* colour 7 (Sky blue)' "$work/field.diff" ||
    fail "no old line 1 in the diff"
  grep -q '^+  element line \[5\] #1 .* altered  day 7 (Sky blue)  dusk 6 (Royal blue)  night 2' \
    "$work/field.diff" || fail "no new line 1 in the diff"
  grep -q '^ *[-+]  *size' "$work/field.diff" && fail "the size word shows in the diff"
  echo "git diff: $(grep -c '^[-+]  element' "$work/field.diff") changed element lines"
fi
