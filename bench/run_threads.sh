#!/usr/bin/env bash
# Worker threads against one thread and against the I/O floor.
#
#   bench/run_threads.sh [--quick] [--no-build]
#
# Generates P = 200 data positions of N = 8760 hourly records (N = 876 with
# --quick) with bench/gen_bench and runs zarbet -j J on that raw file for
# J = 1, 2, 4 and 8 (those not above the cores), in rounds that take each
# J in turn, so that a disturbance of the shared machine falls on all of
# them. Each J's met file, log, standard output and standard error are
# compared with those of -j 1 (they must be the same byte for byte). The
# I/O floor is what any run of this input and output pays: reading the raw
# file and writing as many bytes as the met file holds, nothing else
# (cat raw > /dev/null; head -c SIZE /dev/zero > out); "floor + fsync"
# also syncs that file, as zarbet syncs its outputs before it puts them in
# place. It prints the fastest wall time, CPU time and peak memory of each,
# the speed-up over -j 1, and -j M against the floor, M = min(8, cores).
#
# Settings from the environment:
#   BENCH_P, BENCH_N   positions and records per position (200, 8760)
#   BENCH_JOBS         thread counts to run (default "1 2 4 8", capped at
#                      the cores; 1 is always run)
#   BENCH_REPEAT       measured rounds, after one unmeasured round (5)
#   BENCH_PRESET, BENCH_BUILD_DIR  as for bench/run_bench.sh
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/build_tools.sh"
bench_options "--quick --no-build" "$@"

p="${BENCH_P:-200}"
if [ "$quick" = 1 ]; then n="${BENCH_N:-876}"; else n="${BENCH_N:-8760}"; fi
repeat="${BENCH_REPEAT:-5}"
cores="$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1)"
jobs=()
for j in ${BENCH_JOBS:-1 2 4 8}; do
  if [ "$j" = 1 ] || [ "$j" -le "$cores" ]; then jobs+=("$j"); fi
done
[ "${jobs[0]}" = 1 ] || jobs=(1 "${jobs[@]}")
top="${jobs[${#jobs[@]} - 1]}"
bench_build "$build" zarbet gen_bench bench_measure
zarbet="$bin/zarbet"
gen="$bin/bench/gen_bench"
measure="$bin/bench/bench_measure"

dir="$root/build/bench/threads_P${p}_N${n}"
"$gen" "$dir" "$p" "$n"
records=$((p * n))

# run NAME COMMAND...: one run in dir; appends "wall cpu rss" to NAME.runs.
run() {
  local name="$1" wall user sys rss
  shift
  if ! (cd "$dir" && "$measure" "$dir/$name.time" "$@" >"$dir/$name.stdout" 2>"$dir/$name.stderr"); then
    echo "run_threads.sh: $name failed; its output:" >&2
    cat "$dir/$name.stdout" "$dir/$name.stderr" >&2
    exit 1
  fi
  read -r wall user sys rss _ <"$dir/$name.time"
  awk -v w="$wall" -v u="$user" -v s="$sys" -v r="$rss" \
    'BEGIN { printf "%s %.6f %d\n", w, u + s, r }' >>"$dir/$name.runs"
}

zarbet_run() {
  run "j$1" "$zarbet" -j "$1" -o "j$1.met" --log "j$1.log" weather.inp
}

rm -f "$dir"/*.runs
# The met file's size, for the floor.
zarbet_run 1
size="$(stat -c %s "$dir/j1.met")"
for ((round = 0; round <= repeat; round++)); do
  # The first round is not counted: it warms the caches.
  [ "$round" -gt 0 ] || rm -f "$dir"/*.runs
  for j in "${jobs[@]}"; do zarbet_run "$j"; done
  run floor sh -c "cat raw.txt > /dev/null; head -c $size /dev/zero > floor.out"
  run floor_sync sh -c "cat raw.txt > /dev/null; head -c $size /dev/zero > floor.out; sync floor.out"
  for j in "${jobs[@]}"; do
    for f in met log stdout stderr; do
      if ! cmp -s "$dir/j$j.$f" "$dir/j1.$f"; then
        echo "run_threads.sh: the $f of -j $j differs from that of -j 1" >&2
        exit 1
      fi
    done
  done
done

# fastest NAME FIELD: the field (1 wall, 2 CPU, 3 peak KiB) of the fastest run.
fastest() {
  sort -g -k1,1 "$dir/$1.runs" | head -1 | awk -v f="$2" '{ print $f }'
}

echo "zarbet -j: P = $p positions of N = $n hourly records, met file $size bytes," \
  "fastest of $repeat rounds"
echo "machine: $cores cores, $(uname -sr)"
one="$(fastest j1 1)"
printf "%-16s %9s %9s %10s %12s %9s\n" "run" "wall s" "CPU s" "peak MiB" "records/s" "speed-up"
for j in "${jobs[@]}"; do
  awk -v l="-j $j" -v w="$(fastest "j$j" 1)" -v c="$(fastest "j$j" 2)" -v m="$(fastest "j$j" 3)" \
    -v r="$records" -v o="$one" \
    'BEGIN { printf "%-16s %9.3f %9.3f %10.1f %12.0f %9.2f\n", l, w, c, m / 1024, r / w, o / w }'
done
for f in floor floor_sync; do
  awk -v l="${f/_/ + }" -v w="$(fastest "$f" 1)" -v c="$(fastest "$f" 2)" \
    'BEGIN { printf "%-16s %9.3f %9.3f\n", l, w, c }'
done
awk -v j="$top" -v w="$(fastest "j$top" 1)" -v o="$one" -v f="$(fastest floor 1)" \
  -v s="$(fastest floor_sync 1)" 'BEGIN {
  printf "-j %d: speed-up %.2f (0.75 N = %.2f), wall / floor %.2f, wall / (floor + fsync) %.2f\n",
    j, o / w, 0.75 * j, w / f, w / s }'
rm -f "$dir"/j*.met "$dir"/floor.out
