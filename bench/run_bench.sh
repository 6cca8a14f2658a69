#!/usr/bin/env bash
# Times vek against the I/O floor on the benchmark workload and prints a table.
#
#   bench/run_bench.sh [BUILD_DIR]        (default build-bench; REPS=31 by default)
#   ONLY="R64 HEAVY1" bench/run_bench.sh  (some runs only; BASE and R16/R32/R64 are kept for
#                                          the per-kind and growth figures)
#
# Every run of the workload (plans/RUNS.TXT, written by vek-make-sceneries) is timed REPS times for
# vek and REPS times for the floor program, interleaved (the order alternates from one repetition
# to the next), after one untimed warm-up of each. vek-bench-launch measures each process: wall
# time, user and system CPU time and peak RSS as the kernel reports them (wait4). The table
# gives medians, the spread as the interquartile range in per cent of the median, and:
#   ratio      median vek wall time / median floor wall time
#   above      the time above the floor: median over the repetitions of vek wall time minus the
#              floor wall time of the same repetition (the two ran back to back)
#   us/unit    report and heavy runs: above / elements or stored bodies;
#              per-kind runs (K...): (above - above of BASE) / units of the kind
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
mkdir -p "$DATA/plans/times"
"$BUILD/bench/vek-make-sceneries" "$DATA" > "$DATA/plans/make_sceneries.log"
cd "$DATA"

# name group size unit count items bodies skips created
mapfile -t RUNS < <(grep -v '^#' plans/RUNS.TXT)
if [[ -n ${ONLY:-} ]]; then
  mapfile -t RUNS < <(printf '%s\n' "${RUNS[@]}" | grep -E "^($(echo "$ONLY BASE R16 R32 R64" | tr ' ' '|')) ")
fi

measure() {  # measure NAME: appends one line per repetition to times/NAME.vek and NAME.floor
  local name=$1 args
  args=$(cat "plans/$name.FLOOR")
  : > "plans/times/$name.vek"
  : > "plans/times/$name.floor"
  "$LAUNCH" "$VEK" "$name" > /dev/null
  # shellcheck disable=SC2086
  "$LAUNCH" "$FLOOR" $args > /dev/null
  for ((i = 0; i < REPS; i++)); do
    if ((i % 2 == 0)); then
      "$LAUNCH" "$VEK" "$name" >> "plans/times/$name.vek"
      # shellcheck disable=SC2086
      "$LAUNCH" "$FLOOR" $args >> "plans/times/$name.floor"
    else
      # shellcheck disable=SC2086
      "$LAUNCH" "$FLOOR" $args >> "plans/times/$name.floor"
      "$LAUNCH" "$VEK" "$name" >> "plans/times/$name.vek"
    fi
  done
  if awk '$5 != 0 { bad = 1 } END { exit !bad }' "plans/times/$name.vek" "plans/times/$name.floor"; then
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

# above NAME: median of the per-repetition differences of wall time, vek minus floor
above() {
  paste -d' ' "plans/times/$1.vek" "plans/times/$1.floor" | awk '{ print $1 - $6 }' | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

declare -A ABOVE
for run in "${RUNS[@]}"; do
  read -r name _ <<< "$run"
  ABOVE[$name]=$(above "$name")
done

printf '%-7s %5s %5s %-8s %15s %15s %5s %7s %7s %7s %7s %6s %6s\n' \
  run KB units unit "vek wall ms" "floor wall ms" ratio "above" "vek cpu" "fl. cpu" "us/unit" \
  "RSS" "fl.RSS"
for run in "${RUNS[@]}"; do
  read -r name group size unit count _ <<< "$run"
  read -r w w25 w75 < <(quartiles "plans/times/$name.vek" 1)
  read -r f f25 f75 < <(quartiles "plans/times/$name.floor" 1)
  read -r c _ < <(quartiles "plans/times/$name.vek" 6)
  read -r fc _ < <(quartiles "plans/times/$name.floor" 6)
  read -r rss _ < <(quartiles "plans/times/$name.vek" 4)
  read -r frss _ < <(quartiles "plans/times/$name.floor" 4)
  awk -v n="$name" -v g="$group" -v kb="$size" -v units="$count" -v unit="$unit" \
    -v w="$w" -v w25="$w25" -v w75="$w75" -v f="$f" -v f25="$f25" -v f75="$f75" -v c="$c" \
    -v fc="$fc" -v rss="$rss" -v frss="$frss" -v a="${ABOVE[$name]}" -v base="${ABOVE[BASE]}" 'BEGIN {
      per = g == "kind" ? (a - base) / units : a / units
      printf "%-7s %5s %5d %-8s %7.3f (%4.1f%%) %7.3f (%4.1f%%) %5.2f %7.3f %7.3f %7.3f %7.2f %6d %6d\n",
        n, kb, units, unit, w / 1000, 100 * (w75 - w25) / w, f / 1000, 100 * (f75 - f25) / f,
        w / f, a / 1000, c / 1000, fc / 1000, per, rss, frss
    }'
done

echo
awk -v a16="${ABOVE[R16]}" -v a32="${ABOVE[R32]}" -v a64="${ABOVE[R64]}" 'BEGIN {
    printf "Time above the floor, report runs: R16 %.0f us, R32 %.0f us (x%.2f), R64 %.0f us (x%.2f)\n",
      a16, a32, a32 / a16, a64, a64 / a32
  }'
echo "Medians of $REPS interleaved runs each; spread = interquartile range / median; times in ms"
echo "but us/unit; RSS = peak resident set in KiB (wait4)."
echo "Machine: $(nproc) CPUs, $(uname -sr), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
