#!/usr/bin/env bash
# Times vek against the I/O floor on the benchmark workload and prints a table.
#
#   bench/run_bench.sh [BUILD_DIR]        (default build-bench; REPS=31 by default)
#
# Every run of the workload (RUNS.TXT, written by vek-make-sceneries) is timed REPS times for
# vek and REPS times for the floor program, interleaved (the order alternates from one repetition
# to the next), after one untimed warm-up of each. vek-bench-launch measures each process: wall
# time, user and system CPU time and peak RSS as the kernel reports them (wait4). The table
# gives medians, the spread as the interquartile range in per cent of the median, and:
#   ratio      median vek wall time / median floor wall time
#   us/unit    report and heavy runs: (vek - floor) median wall time per element or stored body;
#              per-kind runs (K...): (vek - vek BASE) median wall time per unit of the kind
set -euo pipefail

BUILD=${1:-build-bench}
REPS=${REPS:-31}
BUILD=$(cd "$BUILD" && pwd)
VEK=$BUILD/vek
FLOOR=$BUILD/bench/vek-io-floor
LAUNCH=$BUILD/bench/vek-bench-launch
DATA=$BUILD/bench-data
for tool in "$VEK" "$FLOOR" "$LAUNCH" "$BUILD/bench/vek-make-sceneries"; do
  [[ -x $tool ]] || { echo "run_bench.sh: $tool is missing; build $BUILD first" >&2; exit 1; }
done

rm -rf "$DATA"
mkdir -p "$DATA"
"$BUILD/bench/vek-make-sceneries" "$DATA" > "$DATA/make_sceneries.log"
cd "$DATA"
mkdir -p times

# name group size unit count items bodies skips created
mapfile -t RUNS < <(grep -v '^#' RUNS.TXT)

measure() {  # measure NAME: appends one line per repetition to times/NAME.vek and NAME.floor
  local name=$1 args
  args=$(cat "$name.FLOOR")
  : > "times/$name.vek"
  : > "times/$name.floor"
  "$LAUNCH" "$VEK" "$name" > /dev/null
  # shellcheck disable=SC2086
  "$LAUNCH" "$FLOOR" $args > /dev/null
  for ((i = 0; i < REPS; i++)); do
    if ((i % 2 == 0)); then
      "$LAUNCH" "$VEK" "$name" >> "times/$name.vek"
      # shellcheck disable=SC2086
      "$LAUNCH" "$FLOOR" $args >> "times/$name.floor"
    else
      # shellcheck disable=SC2086
      "$LAUNCH" "$FLOOR" $args >> "times/$name.floor"
      "$LAUNCH" "$VEK" "$name" >> "times/$name.vek"
    fi
  done
  if awk '$5 != 0 { bad = 1 } END { exit !bad }' "times/$name.vek" "times/$name.floor"; then
    echo "run_bench.sh: $name did not end normally" >&2
    exit 1
  fi
}

# quartiles FILE COLUMN: median, p25, p75 of a column (columns: wall user sys rss status; 6 = user+sys)
quartiles() {
  awk -v c="$2" '{ print (c == 6 ? $2 + $3 : $c) }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { m = v[int((NR + 1) / 2)]; print m, v[int(NR / 4) + 1], v[int(3 * NR / 4) + 1] }'
}

for run in "${RUNS[@]}"; do
  measure "${run%% *}"
done

declare -A WALL FWALL
for run in "${RUNS[@]}"; do
  read -r name _ <<< "$run"
  read -r WALL[$name] _ < <(quartiles "times/$name.vek" 1)
  read -r FWALL[$name] _ < <(quartiles "times/$name.floor" 1)
done

printf '%-7s %5s %7s %5s %-8s %15s %15s %5s %7s %7s %8s %6s %6s\n' \
  run KB source units unit "vek wall ms" "floor wall ms" ratio "vek cpu" "fl. cpu" "us/unit" \
  "RSS" "fl.RSS"
for run in "${RUNS[@]}"; do
  read -r name group size unit count _ <<< "$run"
  read -r w w25 w75 < <(quartiles "times/$name.vek" 1)
  read -r f f25 f75 < <(quartiles "times/$name.floor" 1)
  read -r c _ < <(quartiles "times/$name.vek" 6)
  read -r fc _ < <(quartiles "times/$name.floor" 6)
  read -r rss _ < <(quartiles "times/$name.vek" 4)
  read -r frss _ < <(quartiles "times/$name.floor" 4)
  source=$(grep -o 'S[0-9]*\.SCN' "$name.DAT" | head -1)
  bytes=$(wc -c < "$source")
  awk -v n="$name" -v g="$group" -v kb="$size" -v b="$bytes" -v units="$count" -v unit="$unit" \
    -v w="$w" -v w25="$w25" -v w75="$w75" -v f="$f" -v f25="$f25" -v f75="$f75" -v c="$c" \
    -v fc="$fc" -v rss="$rss" -v frss="$frss" -v base="${WALL[BASE]}" 'BEGIN {
      per = g == "kind" ? (w - base) / units : (w - f) / units
      printf "%-7s %5s %7d %5d %-8s %7.3f (%4.1f%%) %7.3f (%4.1f%%) %5.2f %7.3f %7.3f %8.2f %6d %6d\n",
        n, kb, b, units, unit, w / 1000, 100 * (w75 - w25) / w, f / 1000, 100 * (f75 - f25) / f,
        w / f, c / 1000, fc / 1000, per, rss, frss
    }'
done

echo
awk -v r16="${WALL[R16]}" -v f16="${FWALL[R16]}" -v r32="${WALL[R32]}" -v f32="${FWALL[R32]}" \
  -v r64="${WALL[R64]}" -v f64="${FWALL[R64]}" 'BEGIN {
    printf "Time above the floor, report runs: R16 %.0f us, R32 %.0f us (x%.2f), R64 %.0f us (x%.2f)\n",
      r16 - f16, r32 - f32, (r32 - f32) / (r16 - f16), r64 - f64, (r64 - f64) / (r32 - f32)
  }'
echo "Medians of $REPS interleaved runs each; spread = interquartile range / median; RSS in KiB."
echo "Machine: $(nproc) CPUs, $(uname -sr), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
