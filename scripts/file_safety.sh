#!/usr/bin/env bash
# Faults from outside a run, repeated a bounded number of times against the real program.
#
#   scripts/file_safety.sh race [BUILD_DIR] [ROUNDS] [RUNS]
#       RUNS runs (default 2) of one command file at once in one directory, ROUNDS times (default
#       50). Each run either ends normally or stops with "Path/File access error" before it
#       touches anything, saying so on standard error; afterwards the report and the created file
#       are whole and no temporary file is left.
#   scripts/file_safety.sh kill [BUILD_DIR] [TRIES]
#       A run on the largest benchmark scenery killed with SIGKILL TRIES times (default 200), at
#       points spread over its whole time; the created file is then absent or whole. A kill may
#       leave the temporary names behind; they are counted. Then, where strace is installed, a
#       run that edits the scenery and saves it over an earlier created file with a second name
#       (a hard link), killed once at each of its system calls (strace's fault injection): the
#       name holds the earlier file, nothing or the whole new file, and the second name, the
#       source and the command file keep their bytes.
#
# BUILD_DIR defaults to build. The scenery comes from bench/vek-make-sceneries when it was built,
# else from the example files.
set -euo pipefail

MODE=${1:?usage: scripts/file_safety.sh race|kill [BUILD_DIR] [COUNT] [RUNS]}
BUILD=$(cd "${2:-build}" && pwd)
VEK=$BUILD/vek
[[ -x $VEK ]] || { echo "file_safety.sh: $VEK is missing; build $BUILD first" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vek-safety-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

if [[ -x $BUILD/bench/vek-make-sceneries ]]; then
  "$BUILD/bench/vek-make-sceneries" "$WORK/bench" > /dev/null
  cp "$WORK/bench/S64.SCN" "$WORK/A.SCN"
elif [[ -f $BUILD/example-files/EXAMPLE.SCN ]]; then
  cp "$BUILD/example-files/EXAMPLE.SCN" "$WORK/A.SCN"
else
  echo "file_safety.sh: no scenery to work on in $BUILD" >&2
  exit 1
fi
printf 'input,A.SCN\r\noutput,B.SCN\r\nreport\r\nsave\r\nEND\r\n' > "$WORK/JOBS.DAT"
cd "$WORK"

# The whole result of one run, to compare with.
"$VEK" JOBS < /dev/null > /dev/null
cp JOBS.RPT reference.RPT
cp B.SCN reference.SCN
now_us() { echo $(( $(date +%s%N) / 1000 )); }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

case $MODE in
  race)
    ROUNDS=${3:-50}
    RUNS=${4:-2}
    blocked=0
    for ((round = 1; round <= ROUNDS; round++)); do
      pids=()
      for ((i = 0; i < RUNS; i++)); do
        "$VEK" JOBS < /dev/null > "out.$i" 2> "err.$i" &
        pids+=($!)
      done
      for ((i = 0; i < RUNS; i++)); do
        status=0
        wait "${pids[$i]}" || status=$?
        if [[ $status -eq 0 ]]; then continue; fi
        blocked=$((blocked + 1))
        [[ $status -eq 1 ]] || fail "round $round: status $status"
        tail -n 1 "out.$i" | grep -q '^Path/File access error at Ref: 5 (report)' ||
          fail "round $round: $(tail -n 1 "out.$i")"
        grep -q "another run holds this directory's temporary file" "err.$i" ||
          fail "round $round: nothing on standard error"
      done
      cmp -s JOBS.RPT reference.RPT || fail "round $round: the report is damaged"
      cmp -s B.SCN reference.SCN || fail "round $round: the created file is damaged"
      [[ ! -e vek.xxx ]] || fail "round $round: vek.xxx left"
    done
    echo "race: $ROUNDS rounds of $RUNS runs, $blocked runs blocked, $failures failures"
    ;;
  kill)
    TRIES=${3:-200}
    start=$(now_us)
    "$VEK" JOBS < /dev/null > /dev/null
    span=$(( $(now_us) - start + 1 ))
    absent=0 whole=0 leftovers=0
    for ((try = 1; try <= TRIES; try++)); do
      rm -f B.SCN B.SCN.vek-* vek.xxx
      delay=$(( span * try / TRIES ))
      "$VEK" JOBS < /dev/null > /dev/null 2>&1 &
      pid=$!
      sleep "$(printf '0.%06d' "$delay")" 2> /dev/null || true
      kill -9 "$pid" 2> /dev/null || true
      wait "$pid" 2> /dev/null || true
      if [[ ! -e B.SCN ]]; then
        absent=$((absent + 1))
      elif cmp -s B.SCN reference.SCN; then
        whole=$((whole + 1))
      else
        fail "try $try (after ${delay} us): a partial created file of $(stat -c %s B.SCN) bytes"
      fi
      if compgen -G 'B.SCN.vek-*' > /dev/null; then leftovers=$((leftovers + 1)); fi
    done
    echo "kill: $TRIES tries over ${span} us: $absent absent, $whole whole, $failures partial;" \
         "$leftovers left an unfinished name"

    if ! command -v strace > /dev/null; then
      echo "kill: strace is not installed (apt-get install strace); no kill at each system call"
    else
      printf 'input,A.SCN\r\noutput,B.SCN\r\nreport\r\nsetrange,2,1,64\r\nsave\r\nEND\r\n' > EDIT.DAT
      cp A.SCN source.SCN
      cp EDIT.DAT commands.DAT
      rm -f B.SCN
      "$VEK" EDIT < /dev/null > /dev/null
      mv B.SCN edited.SCN
      cmp -s edited.SCN reference.SCN && { echo "file_safety.sh: the edit changed nothing" >&2; exit 1; }
      # Each system call of a whole run as its name and its count so far: strace counts the calls
      # of each name apart.
      strace -qq -o trace.txt "$VEK" EDIT < /dev/null > /dev/null
      mapfile -t calls < <(sed -n 's/^\([a-z0-9_]*\)(.*/\1/p' trace.txt |
                             awk '{ print $1 ":" ++seen[$1] }')
      earlier=0 absent=0 new=0
      for call in "${calls[@]}"; do
        rm -f B.SCN B.SCN.vek-* KEEP.SCN vek.xxx EDIT.RPT
        cp reference.SCN KEEP.SCN
        ln KEEP.SCN B.SCN
        # In a shell of its own, which says that strace died of the kill, to /dev/null.
        (strace -qq -o /dev/null -e trace="${call%%:*}" \
          -e inject="${call%%:*}:signal=KILL:when=${call##*:}" "$VEK" EDIT < /dev/null || true) \
          > /dev/null 2>&1
        if [[ ! -e B.SCN ]]; then
          absent=$((absent + 1))
        elif cmp -s B.SCN reference.SCN; then
          earlier=$((earlier + 1))
        elif cmp -s B.SCN edited.SCN; then
          new=$((new + 1))
        else
          fail "killed at $call: a partial created file of $(stat -c %s B.SCN) bytes"
        fi
        cmp -s KEEP.SCN reference.SCN || fail "killed at $call: the second name lost its bytes"
        cmp -s A.SCN source.SCN || fail "killed at $call: the source changed"
        cmp -s EDIT.DAT commands.DAT || fail "killed at $call: the command file changed"
      done
      echo "kill: at each of ${#calls[@]} system calls: $earlier earlier file, $absent absent," \
           "$new new file; $failures failures in all"
    fi
    ;;
  *)
    echo "file_safety.sh: unknown mode $MODE" >&2
    exit 2
    ;;
esac
[[ $failures -eq 0 ]]
