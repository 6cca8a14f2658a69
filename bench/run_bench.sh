#!/usr/bin/env bash
# Times vek against the floor on the benchmark workload and prints a table, then the throughput
# of many small command files run side by side.
#
#   bench/run_bench.sh [BUILD_DIR]        (default build-bench)
#   ROUNDS=9 LOOP=20 MANY=1000 bench/run_bench.sh
#   ONLY="R64 HEAVY1" bench/run_bench.sh  (some runs only; BASE and R01 to R64 are kept for the
#                                          per-kind and size figures)
#
# Every run of the workload (plans/RUNS.TXT, written by vek-make-sceneries) is timed in ROUNDS
# rounds; a round is a loop of LOOP runs of vek and a loop of LOOP runs of the floor program, one
# right after the other, the order alternating from one round to the next, after one untimed
# warm-up of each. The floor runs in a directory of its own holding copies of the same inputs.
# vek-bench-launch measures each loop: wall time, user and system CPU time, the largest peak
# RSS and the page faults as the kernel reports them (wait4). The table gives:
#   vek ms, floor ms  median over the rounds of one run's wall time (the loop's time / LOOP)
#   ratio             median over the rounds of vek's loop time / the floor's loop time in the
#                     same round (a paired ratio), with the lowest and highest of them
#   above             median over the rounds of vek's time minus the floor's, per run
#   us/unit           report and heavy runs: above / elements or stored bodies;
#                     per-kind runs (K...): (above - above of BASE) / units of the kind
#   RSS, fl.RSS       the largest peak resident set of vek and of the floor, in KiB
#   faults, fl.faults median over the rounds of one run's page faults, vek and the floor
# Throughput: MANY command files on the 1 KB scenery, each writing into its own directory, run
# through xargs -P "$(nproc)"; successful runs a second, and beside it the floor's on copies of
# the same files, with the byte counts of the first job.
set -euo pipefail

BUILD=${1:-build-bench}
ROUNDS=${ROUNDS:-9}
LOOP=${LOOP:-20}
MANY=${MANY:-1000}
BUILD=$(cd "$BUILD" && pwd)
VEK=$BUILD/vek
FLOOR=$BUILD/bench/vek-floor
LAUNCH=$BUILD/bench/vek-bench-launch
DATA=$BUILD/bench-data
for tool in "$VEK" "$FLOOR" "$LAUNCH" "$BUILD/bench/vek-make-sceneries"; do
  [[ -x $tool ]] || { echo "run_bench.sh: $tool is missing; build $BUILD first" >&2; exit 1; }
done

rm -rf "$DATA"
mkdir -p "$DATA/plans/times"
"$BUILD/bench/vek-make-sceneries" "$DATA/runs" > "$DATA/plans/make_sceneries.log"
mv "$DATA/runs/plans"/* "$DATA/plans/" && rmdir "$DATA/runs/plans"
cp -r "$DATA/runs" "$DATA/floor"
PLANS=$DATA/plans

# name group size unit count items bodies skips created
mapfile -t RUNS < <(grep -v '^#' "$PLANS/RUNS.TXT")
if [[ -n ${ONLY:-} ]]; then
  mapfile -t RUNS < <(printf '%s\n' "${RUNS[@]}" |
    grep -E "^($(echo "$ONLY BASE R01 R16 R32 R64" | tr ' ' '|')) ")
fi

vek_loop() { (cd "$DATA/runs" && "$LAUNCH" -n "$2" "$VEK" "$1"); }
# shellcheck disable=SC2046
floor_loop() { (cd "$DATA/floor" && "$LAUNCH" -n "$2" "$FLOOR" $(cat "$PLANS/$1.FLOOR")); }

measure() {  # measure NAME: one line per round to times/NAME.vek and NAME.floor
  local name=$1
  : > "$PLANS/times/$name.vek"
  : > "$PLANS/times/$name.floor"
  vek_loop "$name" 1 > /dev/null
  floor_loop "$name" 1 > /dev/null
  for ((i = 0; i < ROUNDS; i++)); do
    if ((i % 2 == 0)); then
      vek_loop "$name" "$LOOP" >> "$PLANS/times/$name.vek"
      floor_loop "$name" "$LOOP" >> "$PLANS/times/$name.floor"
    else
      floor_loop "$name" "$LOOP" >> "$PLANS/times/$name.floor"
      vek_loop "$name" "$LOOP" >> "$PLANS/times/$name.vek"
    fi
  done
  if awk '$5 != 0 { bad = 1 } END { exit !bad }' "$PLANS/times/$name.vek" \
    "$PLANS/times/$name.floor"; then
    echo "run_bench.sh: $name did not end normally" >&2
    exit 1
  fi
}

for run in "${RUNS[@]}"; do
  measure "${run%% *}"
done

# paired NAME: median vek ms, median floor ms, median ratio, lowest ratio, highest ratio,
# median above (us), largest RSS of vek and of the floor, median page faults of vek and the floor
paired() {
  paste -d' ' "$PLANS/times/$1.vek" "$PLANS/times/$1.floor" | awk -v loop="$LOOP" '
    function median(a, n,   s, i, j, t) {
      for (i = 1; i <= n; i++) s[i] = a[i]
      for (i = 2; i <= n; i++) for (j = i; j > 1 && s[j - 1] > s[j]; j--) {
        t = s[j]; s[j] = s[j - 1]; s[j - 1] = t
      }
      return n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
    }
    {
      n++; v[n] = $1 / loop; f[n] = $7 / loop; r[n] = $1 / $7; d[n] = ($1 - $7) / loop
      lo = n == 1 || r[n] < lo ? r[n] : lo; hi = n == 1 || r[n] > hi ? r[n] : hi
      if ($4 > rss) rss = $4
      if ($10 > frss) frss = $10
      pf[n] = $6 / loop; fpf[n] = $12 / loop
    }
    END {
      print median(v, n) / 1000, median(f, n) / 1000, median(r, n), lo, hi, median(d, n), rss, frss,
        median(pf, n), median(fpf, n)
    }'
}

declare -A ABOVE LINE
for run in "${RUNS[@]}"; do
  read -r name _ <<< "$run"
  LINE[$name]=$(paired "$name")
  read -r _ _ _ _ _ above _ <<< "${LINE[$name]}"
  ABOVE[$name]=$above
done

printf '%-7s %3s %5s %-8s %7s %8s %5s %11s %7s %7s %5s %6s %6s %9s\n' \
  run KB units unit "vek ms" "floor ms" ratio "(low-high)" "above" "us/unit" RSS fl.RSS faults \
  fl.faults
for run in "${RUNS[@]}"; do
  read -r name group size unit count _ <<< "$run"
  read -r v f ratio lo hi above rss frss faults ffaults <<< "${LINE[$name]}"
  awk -v n="$name" -v g="$group" -v kb="$size" -v units="$count" -v unit="$unit" -v v="$v" \
    -v f="$f" -v ratio="$ratio" -v lo="$lo" -v hi="$hi" -v a="$above" -v base="${ABOVE[BASE]}" \
    -v rss="$rss" -v frss="$frss" -v pf="$faults" -v fpf="$ffaults" 'BEGIN {
      per = g == "kind" ? (a - base) / units : a / units
      printf "%-7s %3s %5d %-8s %7.3f %8.3f %5.2f (%4.2f-%4.2f) %7.3f %7.2f %5d %6d %6d %9d\n",
        n, kb, units, unit, v, f, ratio, lo, hi, a / 1000, per, rss, frss, pf, fpf
    }'
done

echo
awk -v a1="${ABOVE[R01]}" -v a16="${ABOVE[R16]}" -v a32="${ABOVE[R32]}" -v a64="${ABOVE[R64]}" 'BEGIN {
    printf "Time above the floor, report runs: R01 %.0f us, R16 %.0f us, R32 %.0f us, R64 %.0f us\n",
      a1, a16, a32, a64
  }'
echo "Median of $ROUNDS paired rounds of $LOOP runs each; times in ms but above in ms and us/unit"
echo "in us; RSS = largest peak resident set in KiB, faults = page faults of one run (wait4)."

# Throughput: many small command files, each with its own output directory, side by side.
MANYDIR=$DATA/many
mkdir -p "$MANYDIR"
cp "$DATA/runs/S01.SCN" "$MANYDIR/"
for ((i = 1; i <= MANY; i++)); do
  job=$(printf 'T%04d' "$i")
  mkdir "$MANYDIR/$job"
  printf 'outdir,%s\r\ninput,S01.SCN,output,%s.SCN\r\ndiagnose\r\nreport\r\nsave\r\nEND\r\n' "$job" "$job" \
    > "$MANYDIR/$job.DAT"
done
FLOORDIR=$DATA/many-floor
cp -r "$MANYDIR" "$FLOORDIR"
# What the first job writes, from a run of it on a copy of its own.
SAMPLE=$DATA/many-sample
cp -r "$MANYDIR" "$SAMPLE"
consoleBytes=$(cd "$SAMPLE" && "$VEK" T0001 | wc -c)
reportBytes=$(wc -c < "$SAMPLE/T0001.RPT")
createdBytes=$(wc -c < "$SAMPLE/T0001/T0001.SCN")
jobs() { for ((i = 1; i <= MANY; i++)); do printf 'T%04d\n' "$i"; done; }
start=$(date +%s%N)
(cd "$MANYDIR" && jobs | xargs -P "$(nproc)" -n 1 "$VEK" > /dev/null 2>&1) || true
end=$(date +%s%N)
made=$(find "$MANYDIR" -mindepth 2 -name 'T*.SCN' | wc -l)
floorStart=$(date +%s%N)
(cd "$FLOORDIR" && jobs | xargs -P "$(nproc)" -I '{}' "$FLOOR" '{}.DAT' S01.SCN '{}/vek.xxx' 0 \
  '{}.RPT' "$reportBytes" '{}/{}.SCN' "$createdBytes" "$consoleBytes" > /dev/null 2>&1) || true
floorEnd=$(date +%s%N)
awk -v n="$made" -v all="$MANY" -v ns=$((end - start)) -v fns=$((floorEnd - floorStart)) \
  -v p="$(nproc)" 'BEGIN {
    printf "Throughput: %d of %d small command files (1 KB scenery, diagnose, report, save) in %.3f s through xargs -P %d: %.0f successful runs a second; the floor %.0f a second\n",
      n, all, ns / 1e9, p, n / (ns / 1e9), all / (fns / 1e9)
  }'
echo "Machine: $(nproc) CPUs, $(uname -sr), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
