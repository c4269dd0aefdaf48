#!/usr/bin/env bash
# Benchmark of zarbet against the cost floor of its input and output.
#
#   bench/run_bench.sh [--quick] [--no-build]
#
# For P = 10, 50 and 200 data positions of N = 8760 hourly records (N = 876
# with --quick) it generates the inputs, runs zarbet and bench/floor on the
# same raw file and prints records per second, wall and CPU seconds and peak
# resident memory of each, the ratio zarbet / floor, and how zarbet's memory
# and throughput change from the smallest to the largest size. "floor" edits
# fixed-point values by exact integer arithmetic, "floor-l" (floor
# --library-fixed) by std::to_chars on the double; both write the same text.
#
# Settings from the environment:
#   BENCH_SIZES   positions to run (default "10 50 200")
#   BENCH_N       records per position (default 8760, 876 with --quick)
#   BENCH_REPEAT  measured runs of each program per size, after one unmeasured
#                 run; the fastest counts (default 5)
#   BENCH_MIN_SECONDS  more runs, up to 50, until zarbet's runs add up to about
#                 this many seconds (default 3)
#   BENCH_PRESET  CMake preset to build with (default "default")
#   BENCH_BUILD_DIR  folder of the built programs (default build/<preset>)
#   BENCH_KEEP    1 keeps the output files of the last run of each size
#   BENCH_ARGS    options given to zarbet before the control file (e.g.
#                 "--provenance prov.csv"), split at blanks
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/build_tools.sh"
bench_options "--quick --no-build" "$@"

sizes="${BENCH_SIZES:-10 50 200}"
if [ "$quick" = 1 ]; then n="${BENCH_N:-876}"; else n="${BENCH_N:-8760}"; fi
repeat="${BENCH_REPEAT:-5}"
keep="${BENCH_KEEP:-0}"
min_seconds="${BENCH_MIN_SECONDS:-3}"
read -r -a zarbet_args <<<"${BENCH_ARGS:-}"

bench_build "$build" zarbet gen_bench floor bench_measure
zarbet="$bin/zarbet"
gen="$bin/bench/gen_bench"
floor="$bin/bench/floor"
measure="$bin/bench/bench_measure"

scratch="$root/build/bench"
mkdir -p "$scratch"

# Layout of the generated raw file: 2 file header lines, 14 numbers a record.
header_lines=2
columns=14

# measure_once DIR NAME COMMAND...: one run of COMMAND in DIR; sets wall,
# cpu and rss_kib. A failed run ends the benchmark with its output.
measure_once() {
  local dir="$1" name="$2"
  shift 2
  if ! (cd "$dir" && "$measure" "$dir/$name.time" "$@" >"$dir/$name.stdout" 2>&1); then
    echo "run_bench.sh: $name failed in $dir; its output:" >&2
    cat "$dir/$name.stdout" >&2
    exit 1
  fi
  local user sys status
  read -r wall user sys rss_kib status <"$dir/$name.time"
  cpu="$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.6f", u + s }')"
}

# keep_best PREFIX: folds the last measurement into PREFIX_wall and
# PREFIX_cpu (of the fastest run) and PREFIX_kib (largest of all runs).
keep_best() {
  local w="${1}_wall" c="${1}_cpu" k="${1}_kib"
  if [ -z "${!w}" ] || awk -v a="$wall" -v b="${!w}" 'BEGIN { exit !(a < b) }'; then
    printf -v "$w" '%s' "$wall"
    printf -v "$c" '%s' "$cpu"
  fi
  if [ -z "${!k}" ] || [ "$rss_kib" -gt "${!k}" ]; then printf -v "$k" '%s' "$rss_kib"; fi
}

row() {  # row LABEL PROGRAM RECORDS WALL CPU PEAK_KIB
  awk -v l="$1" -v p="$2" -v r="$3" -v w="$4" -v c="$5" -v k="$6" 'BEGIN {
    printf "%-14s %-7s %12.0f %9.3f %9.3f %10.1f\n", l, p, r / w, w, c, k / 1024 }'
}

echo "zarbet benchmark: N = $n hourly records per position, fastest of at least $repeat runs"
echo "machine: $(nproc) cores, $(uname -sr)"
printf "%-14s %-7s %12s %9s %9s %10s\n" "size" "program" "records/s" "wall s" "CPU s" "peak MiB"

first_p="" last_p=""
declare -A z_rss z_rate
for p in $sizes; do
  dir="$scratch/P${p}_N${n}"
  "$gen" "$dir" "$p" "$n"
  records=$((p * n))
  floor_cmd=("$floor" raw.txt floor.met "$header_lines" "$columns" "$n")
  lib_cmd=("$floor" --library-fixed raw.txt floor_lib.met "$header_lines" "$columns" "$n")
  # Read the raw file once so that every run finds it in the page cache.
  cat "$dir/raw.txt" >/dev/null

  # One unmeasured run of each, then the measured runs, alternating so that
  # both programs meet the same machine load.
  # Short runs are repeated more often: their times scatter more on a shared
  # machine, and the fastest run is the one that met the least disturbance.
  measure_once "$dir" floor "${floor_cmd[@]}"
  measure_once "$dir" floor_lib "${lib_cmd[@]}"
  measure_once "$dir" zarbet "$zarbet" "${zarbet_args[@]}" weather.inp
  runs="$(awk -v r="$repeat" -v t="$min_seconds" -v w="$wall" 'BEGIN {
    n = w > 0 ? int(t / w + 0.999) : r; if (n < r) n = r; if (n > 50) n = 50; print n }')"
  f_wall="" f_cpu="" f_kib="" l_wall="" l_cpu="" l_kib="" z_wall="" z_cpu="" z_kib=""
  for ((i = 1; i <= runs; i++)); do
    measure_once "$dir" floor "${floor_cmd[@]}"
    keep_best f
    measure_once "$dir" floor_lib "${lib_cmd[@]}"
    keep_best l
    measure_once "$dir" zarbet "$zarbet" "${zarbet_args[@]}" weather.inp
    keep_best z
  done

  expect=$((p * (n + 3)))
  z_lines="$(wc -l <"$dir/out.met")"
  f_lines="$(wc -l <"$dir/floor.met")"
  if [ "$z_lines" != "$expect" ] || [ "$f_lines" != "$expect" ]; then
    echo "run_bench.sh: expected $expect output lines, zarbet wrote $z_lines, floor $f_lines" >&2
    exit 1
  fi
  # Both editings of the floor give the same text.
  if ! cmp -s "$dir/floor.met" "$dir/floor_lib.met"; then
    echo "run_bench.sh: floor and floor --library-fixed wrote different files" >&2
    exit 1
  fi

  label="P=$p N=$n"
  row "$label" zarbet "$records" "$z_wall" "$z_cpu" "$z_kib"
  row "" floor "$records" "$f_wall" "$f_cpu" "$f_kib"
  row "" floor-l "$records" "$l_wall" "$l_cpu" "$l_kib"
  awk -v zw="$z_wall" -v fw="$f_wall" -v zc="$z_cpu" -v fc="$f_cpu" -v k="$runs" 'BEGIN {
    printf "%-14s ratio zarbet/floor: wall %.2f, CPU %.2f (fastest of %d runs)\n", "", zw / fw, zc / fc, k }'
  awk -v zw="$z_wall" -v fw="$l_wall" -v zc="$z_cpu" -v fc="$l_cpu" 'BEGIN {
    printf "%-14s ratio zarbet/floor-l: wall %.2f, CPU %.2f\n", "", zw / fw, zc / fc }'

  z_rss[$p]="$z_kib"
  z_rate[$p]="$(awk -v r="$records" -v w="$z_wall" 'BEGIN { printf "%.6f", r / w }')"
  [ -n "$first_p" ] || first_p="$p"
  last_p="$p"
  if [ "$keep" != 1 ]; then rm -f "$dir/out.met" "$dir/floor.met" "$dir/floor_lib.met"; fi
done

if [ "$first_p" != "$last_p" ]; then
  awk -v a="${z_rss[$last_p]}" -v b="${z_rss[$first_p]}" -v pl="$last_p" -v pf="$first_p" 'BEGIN {
    printf "zarbet peak memory P=%s / P=%s: %.3f\n", pl, pf, a / b }'
  awk -v a="${z_rate[$last_p]}" -v b="${z_rate[$first_p]}" -v pl="$last_p" -v pf="$first_p" 'BEGIN {
    printf "zarbet records/s   P=%s / P=%s: %.3f\n", pl, pf, a / b }'
fi
