#!/usr/bin/env bash
# Cost of the --netcdf file: the same run with and without --netcdf FILE.
#
#   bench/run_netcdf.sh [--no-build]
#
# Generates P positions of N hourly records (bench/gen_bench) on a memory
# file system (/dev/shm when there is one), so that the disk does not set
# the pace, and runs zarbet -q on them alternately without and with
# --netcdf out.nc; prints the median wall and CPU seconds of each, the
# share the file adds, its size and the peak memory of both runs.
#
# Settings from the environment:
#   BENCH_P       positions (default 200)
#   BENCH_N       records per position (default 8760)
#   BENCH_JOBS    worker threads, -j (default 1)
#   BENCH_REPEAT  measured runs of each, after one unmeasured run (default 7)
#   BENCH_PRESET  CMake preset to build with (default "default")
#   BENCH_DIR     where the inputs go (default /dev/shm/zarbet-bench-netcdf,
#                 else build/bench/netcdf_P<P>_N<N>)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/build_tools.sh"
bench_options "--no-build" "$@"
p="${BENCH_P:-200}"
n="${BENCH_N:-8760}"
jobs="${BENCH_JOBS:-1}"
repeat="${BENCH_REPEAT:-7}"
bench_build "$build" zarbet gen_bench bench_measure
zarbet="$bin/zarbet"
measure="$bin/bench/bench_measure"
dir="${BENCH_DIR:-}"
if [ -z "$dir" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    dir=/dev/shm/zarbet-bench-netcdf
  else
    dir="$root/build/bench/netcdf_P${p}_N${n}"
  fi
fi
"$bin/bench/gen_bench" "$dir" "$p" "$n"

# once NAME ARGS...: one run; appends its wall and CPU seconds to NAME's
# lists and keeps its peak memory.
declare -A walls cpus kibs
once() {
  local name="$1"
  shift
  (cd "$dir" && "$measure" "$dir/$name.time" "$zarbet" -q -j "$jobs" "$@" >/dev/null 2>&1)
  local wall user sys kib status
  read -r wall user sys kib status <"$dir/$name.time"
  walls[$name]+="$wall "
  cpus[$name]+="$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.6f", u + s }') "
  [ "$kib" -gt "${kibs[$name]:-0}" ] && kibs[$name]="$kib"
  return 0
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
once plain weather.inp
once netcdf --netcdf out.nc weather.inp
walls=() cpus=() kibs=()
for ((i = 1; i <= repeat; i++)); do
  once plain weather.inp
  once netcdf --netcdf out.nc weather.inp
done
pw="$(echo "${walls[plain]}" | median)" pc="$(echo "${cpus[plain]}" | median)"
nw="$(echo "${walls[netcdf]}" | median)" nc="$(echo "${cpus[netcdf]}" | median)"
size="$(wc -c <"$dir/out.nc")"
echo "zarbet --netcdf: P = $p positions of N = $n records, -j $jobs, median of $repeat runs each, in $dir"
awk -v pw="$pw" -v pc="$pc" -v pk="${kibs[plain]}" -v nw="$nw" -v nc="$nc" -v nk="${kibs[netcdf]}" \
    -v s="$size" 'BEGIN {
  printf "%-16s %9s %9s %10s\n", "run", "wall s", "CPU s", "peak MiB"
  printf "%-16s %9.3f %9.3f %10.1f\n", "without file", pw, pc, pk / 1024
  printf "%-16s %9.3f %9.3f %10.1f\n", "with --netcdf", nw, nc, nk / 1024
  printf "the file adds %.1f %% wall, %.1f %% CPU; it is %.1f MB\n",
    100 * (nw - pw) / pw, 100 * (nc - pc) / pc, s / 1e6 }'
