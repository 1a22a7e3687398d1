#!/usr/bin/env bash
# Runs every fuzz target in build/fuzz/bin for the given number of seconds
# (default 60), each on a scratch copy of its seed corpus under
# build/fuzz/run, so that what a run adds never lands in the committed corpus
# in fuzz/corpus. A target's dictionary fuzz/<name>.dict is used when there is
# one. Prints one line per target and fails when any target failed; the log
# and the input that made it fail stay in build/fuzz/run. The runs use the
# seed FUZZ_SEED (default 1), so the same tree fuzzes the same way each time;
# set another to explore further.
set -uo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/fuzz/bin
work=$root/build/fuzz/run

shopt -s nullglob
targets=("$bin"/fuzz_*)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "No fuzz targets in $bin: build the fuzz preset first." >&2
  exit 1
fi

rm -rf "$work"
mkdir -p "$work"
# The targets that read and write files keep them under $TMPDIR; the writes
# end with fsync, so a RAM disk, where there is one, keeps them fast. A target
# that stops on a failure leaves its files there: the folder goes at the end.
if [[ -d /dev/shm && -w /dev/shm ]]; then
  TMPDIR=$(mktemp -d /dev/shm/zelt-fuzz-run.XXXXXX)
  trap 'rm -rf "$TMPDIR"' EXIT
else
  TMPDIR=$work/tmp
  mkdir -p "$TMPDIR"
fi
export TMPDIR

failed=()
printf '%-16s %8s %10s %8s %8s  %s\n' target result runs exec/s cov corpus
for exe in "${targets[@]}"; do
  name=${exe##*/fuzz_}
  corpus=$work/corpus/$name
  mkdir -p "$corpus"
  seeds=("$root/fuzz/corpus/$name"/*)
  [[ ${#seeds[@]} -gt 0 ]] && cp "${seeds[@]}" "$corpus"/
  options=(-seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 -artifact_prefix="$work/$name-")
  [[ -f $root/fuzz/$name.dict ]] && options+=(-dict="$root/fuzz/$name.dict")
  log=$work/$name.log
  "$exe" "${options[@]}" "$corpus" >"$log" 2>&1
  status=$?

  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  files=$(find "$corpus" -type f | wc -l)
  result=ok
  if [[ $status -ne 0 ]]; then
    result=FAILED
    failed+=("$name")
  fi
  printf '%-16s %8s %10s %8s %8s  %s\n' "$name" "$result" "${runs:--}" "${speed:--}" "${cov:--}" "$files"
done

for name in "${failed[@]}"; do
  echo
  echo "== fuzz_$name failed; the end of $work/$name.log:"
  tail -n 40 "$work/$name.log"
done
[[ ${#failed[@]} -eq 0 ]]
