#!/usr/bin/env bash
# The example make file or build.ninja, run by the real tool from above the example's job
# directories: a first build runs every job and a second nothing; touching the library object
# runs again exactly the jobs that placed it, touching a command file that job only; a job that
# does part of its work leaves nothing the next build takes as done.
#
#   batch_build_check.sh make|ninja TOOL VEK VEK_EXAMPLE EXAMPLES_DIR WORKDIR
set -euo pipefail
kind=$1
tool=$2
vek=$(realpath "$3")
vek_example=$(realpath "$4")
examples=$(realpath "$5")
work=$6
rm -rf "$work"
mkdir -p "$work"
cp -r "$examples/jobs" "$work/"
if [ "$kind" = make ]; then cp "$examples/Makefile" "$work/"; else cp "$examples/build.ninja" "$work/"; fi
"$vek_example" "$work" >/dev/null
cd "$work"
PATH="$(dirname "$vek"):$PATH"
export PATH

fail() {
  echo "$kind: $*" >&2
  exit 1
}

for job in jobs/*/*.DAT; do
  findings=$(cd "$(dirname "$job")" && vek --check "$(basename "$job" .DAT)") ||
    fail "vek --check $job: $findings"
done

# The jobs the tool says it ran, as their directories, on one line.
build() {
  if [ "$kind" = make ]; then
    "$tool" -j4 >build.log 2>&1 || return 1
    sed -n 's|^cd \(jobs/[^ ]*\) .*|\1|p' build.log | sort | tr '\n' ' '
  else
    "$tool" >build.log 2>&1 || return 1
    sed -n 's|^\[[0-9/]*\] VEK \(jobs/[^/]*\)/.*|\1|p' build.log | sort | tr '\n' ' '
  fi
}

up_to_date() {
  if [ "$kind" = make ]; then
    "$tool" -q
  else
    [ "$("$tool" -n)" = "ninja: no work to do." ]
  fi
}

# Builds and checks that exactly the jobs given ran, and that nothing is left to do.
expect_run() {
  local what=$1
  shift
  local ran
  ran=$(build) || fail "$what: the build failed: $(cat build.log)"
  [ "$ran" = "$(printf '%s ' "$@")" ] || fail "$what: ran '$ran', not '$*'"
  up_to_date || fail "$what: something is left to do after the build"
}

# A file touched right after a build must be newer than what it wrote, whatever the clock's grain.
touch_later() {
  sleep 0.1
  touch "$@"
}

expect_run "first build" jobs/field01 jobs/field02 jobs/field03
[ -z "$(build)" ] || fail "a second build ran jobs"
touch_later HANGAR.LIB
expect_run "HANGAR.LIB touched" jobs/field01 jobs/field02
touch_later jobs/field03/FIELD03.DAT
expect_run "FIELD03.DAT touched" jobs/field03
touch_later EXAMPLE.SCN
expect_run "EXAMPLE.SCN touched" jobs/field01 jobs/field02 jobs/field03

# Done in part (a skip under --strict, status 3): no report, and the next build runs the job.
cp jobs/field02/FIELD02.DAT field02.keep
sleep 0.1
printf 'indir,..\\..\r\ninput,EXAMPLE.SCN\r\noutput,FIELD02.SCN\r\nreport\r\nsetrange,4,9,200\r\nEND\r\n' \
  >jobs/field02/FIELD02.DAT
if build >/dev/null; then fail "a job done in part passed the build"; fi
[ ! -e jobs/field02/FIELD02.RPT ] || fail "a job done in part left its report"
if up_to_date; then fail "a job done in part counts as done"; fi
cp field02.keep jobs/field02/FIELD02.DAT
expect_run "FIELD02.DAT mended" jobs/field02
