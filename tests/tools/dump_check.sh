#!/usr/bin/env bash
# Checks vek-dump as scripts use it, on the example scenery, the demo's created file and, when
# the benchmark generator exists, the benchmark sceneries:
#   dump_check.sh VEK VEK_DUMP VEK_EXAMPLE WORKDIR [VEK_MAKE_SCENERIES]
# Every scenery's text, piped into --assemble, gives the same bytes; the JSON parses; and git,
# told to use vek-dump for *.SCN, shows the demo's changes as element lines.
set -euo pipefail
vek=$1 dump=$2 example=$3 work=$4 make_sceneries=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work/demo"
"$example" "$work/demo" >/dev/null
cp "$here/../../examples/DEMO.DAT" "$work/demo/"
(cd "$work/demo" && "$vek" DEMO </dev/null >/dev/null) || fail "the demo run failed"

sceneries=("$work/demo/EXAMPLE.SCN" "$work/demo/DEMO.SCN")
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
  "$dump" --json "$scenery" | python3 -m json.tool >/dev/null || fail "JSON of $scenery"
done
echo "round trip and JSON: ${#sceneries[@]} sceneries"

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
