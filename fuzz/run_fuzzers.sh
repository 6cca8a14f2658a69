#!/usr/bin/env bash
# Builds the fuzz targets with clang and fuzzes each for the given number of seconds, all targets
# at once, one job each. Afterwards fuzz/corpus/<target> holds its named seeds and findings
# and the smallest set of the other inputs, old and new, that keeps the coverage; crashes, hangs
# and broken promises land in build-fuzz/findings/<target>/.
#   fuzz/run_fuzzers.sh SECONDS [TARGET...]
# targets: items text report run library import posix assemble lsp (lsp where vek-lsp is built)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(items text report run library import posix assemble lsp)

build=build-fuzz
CXX=clang++ cmake -S . -B "$build" -DVEK_FUZZ=ON -DVEK_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

# Longest input per target: sceneries up to a full class of small elements, library and export
# files of a few records, command files of a few hundred items.
max_len() {
  case $1 in
    text) echo 64 ;;
    posix) echo 512 ;;
    library | import) echo 2048 ;;
    items) echo 2048 ;;
    run) echo 4096 ;;
    report) echo 16384 ;;
    assemble | lsp) echo 8192 ;;
  esac
}

for t in "${targets[@]}"; do
  corpus=fuzz/corpus/$t
  work=$build/work/$t
  findings=$build/findings/$t
  rm -rf "$work" "$findings"
  mkdir -p "$corpus" "$work" "$findings"
  dict=()
  [ -f fuzz/$t.dict ] && dict=(-dict=fuzz/$t.dict)
  (
    start=$(date +%s)
    "$build/fuzz/fuzz_$t" "$work" "$corpus" "${dict[@]}" -max_len="$(max_len "$t")" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" >"$build/work/$t.log" 2>&1 || true
    echo $(($(date +%s) - start)) >"$build/work/$t.seconds"
    # The named seeds and findings stay; the inputs named by their SHA-1 become the smallest set
    # that adds what the named ones do not cover.
    fresh=$build/work/$t.merged
    hashed='.*/[0-9a-f]{40}'
    rm -rf "$fresh" && mkdir -p "$fresh"
    find "$corpus" -regextype posix-extended -type f ! -regex "$hashed" -exec cp {} "$fresh"/ \;
    if "$build/fuzz/fuzz_$t" -set_cover_merge=1 -artifact_prefix="$findings/" "$fresh" "$corpus" \
      "$work" >"$build/work/$t.merge.log" 2>&1
    then
      find "$corpus" -regextype posix-extended -type f -regex "$hashed" -delete
      find "$fresh" -regextype posix-extended -type f -regex "$hashed" -exec cp {} "$corpus"/ \;
    fi
  ) &
done
wait

status=0
printf '%-8s %8s %12s %8s %8s\n' target seconds executions corpus findings
for t in "${targets[@]}"; do
  log=$build/work/$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  time=$(cat "$build/work/$t.seconds")
  files=$(find "fuzz/corpus/$t" -type f | wc -l)
  found=$(find "$build/findings/$t" -type f | wc -l)
  printf '%-8s %8s %12s %8s %8s\n' "$t" "${time:-?}" "${runs:-?}" "$files" "$found"
  [ "$found" -eq 0 ] || status=1
done
[ $status -eq 0 ] || echo "findings in $build/findings: add each to its corpus once it is fixed" >&2
exit $status
