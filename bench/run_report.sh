#!/usr/bin/env bash
# Cost of the quick-look page: the same run with and without --report.
#
#   bench/run_report.sh [--no-build]
#
# Generates P positions of N hourly records (bench/gen_bench), runs zarbet
# on them alternately without and with --report FILE --report-stations P,
# and prints the fastest wall and CPU seconds of each, the share the page
# adds, its size per station-year and the peak memory of both runs.
#
# Settings from the environment:
#   BENCH_P       positions (default 200)
#   BENCH_N       records per position (default 8760)
#   BENCH_REPEAT  measured runs of each, after one unmeasured run (default 5)
#   BENCH_PRESET  CMake preset to build with (default "default")
#   BENCH_QUIET   1: both runs with -q (default); 0: without, so that both
#                 run the warning checks that a page under -q runs alone
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/build_tools.sh"
bench_options "--no-build" "$@"
p="${BENCH_P:-200}"
n="${BENCH_N:-8760}"
repeat="${BENCH_REPEAT:-5}"
quiet=(-q)
[ "${BENCH_QUIET:-1}" = 0 ] && quiet=()
bench_build "$build" zarbet gen_bench bench_measure
zarbet="$bin/zarbet"
measure="$bin/bench/bench_measure"
dir="$root/build/bench/report_P${p}_N${n}"
"$bin/bench/gen_bench" "$dir" "$p" "$n"
cat "$dir/raw.txt" >/dev/null

# once NAME ARGS...: one run; sets wall, cpu and kib.
once() {
  local name="$1"
  shift
  (cd "$dir" && "$measure" "$dir/$name.time" "$zarbet" "${quiet[@]}" "$@" >/dev/null 2>&1)
  local user sys status
  read -r wall user sys kib status <"$dir/$name.time"
  cpu="$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.6f", u + s }')"
}
best_plain="" cpu_plain="" kib_plain=0 best_page="" cpu_page="" kib_page=0
once plain weather.inp
once page --report report.html --report-stations "$p" weather.inp
for ((i = 1; i <= repeat; i++)); do
  once plain weather.inp
  if [ -z "$best_plain" ] || awk -v a="$wall" -v b="$best_plain" 'BEGIN { exit !(a < b) }'; then
    best_plain="$wall" cpu_plain="$cpu"
  fi
  [ "$kib" -gt "$kib_plain" ] && kib_plain="$kib"
  once page --report report.html --report-stations "$p" weather.inp
  if [ -z "$best_page" ] || awk -v a="$wall" -v b="$best_page" 'BEGIN { exit !(a < b) }'; then
    best_page="$wall" cpu_page="$cpu"
  fi
  [ "$kib" -gt "$kib_page" ] && kib_page="$kib"
done
size="$(wc -c <"$dir/report.html")"
echo "zarbet --report: P = $p positions of N = $n records, fastest of $repeat runs each"
awk -v pw="$best_plain" -v pc="$cpu_plain" -v pk="$kib_plain" \
    -v rw="$best_page" -v rc="$cpu_page" -v rk="$kib_page" -v s="$size" -v p="$p" -v n="$n" 'BEGIN {
  printf "%-16s %9s %9s %10s\n", "run", "wall s", "CPU s", "peak MiB"
  printf "%-16s %9.3f %9.3f %10.1f\n", "without page", pw, pc, pk / 1024
  printf "%-16s %9.3f %9.3f %10.1f\n", "with --report", rw, rc, rk / 1024
  printf "page adds %.1f %% wall, %.1f %% CPU; %.0f KB per station-year (%d bytes)\n",
    100 * (rw - pw) / pw, 100 * (rc - pc) / pc, s / 1024 / (p * n / 8760), s }'
