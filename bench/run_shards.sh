#!/usr/bin/env bash
# Shards side by side against one process, and the cost of reading past.
#
#   bench/run_shards.sh [--quick] [--no-build]
#
# Generates P = 200 data positions of N = 8760 hourly records (N = 876 with
# --quick) with bench/gen_bench and runs zarbet on that one raw file, the
# fastest of several runs of each:
#   whole     one process, every position
#   shards    S processes side by side (--shard k/S, each with its own -o and
#             --log), merged with cat and compared with the whole run
#   last      --positions P: reads past P-1 positions and computes the last
#   first     --positions 1: computes the first position, reads nothing past
# It prints records per second (of the whole file) and wall seconds of each,
# the speed-up of the shards, and what reading past one position costs
# against computing it: (last - first) / (P - 1) against whole / P.
#
# Settings from the environment:
#   BENCH_P, BENCH_N   positions and records per position (200, 8760)
#   BENCH_SHARDS       shards side by side (default 8)
#   BENCH_REPEAT       measured runs of each, after one unmeasured run (5)
#   BENCH_BEFORE       another zarbet to time on the whole run as well (for
#                      example a build from before a change)
#   BENCH_PRESET, BENCH_BUILD_DIR  as for bench/run_bench.sh
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/build_tools.sh"
bench_options "--quick --no-build" "$@"

p="${BENCH_P:-200}"
if [ "$quick" = 1 ]; then n="${BENCH_N:-876}"; else n="${BENCH_N:-8760}"; fi
shards="${BENCH_SHARDS:-8}"
repeat="${BENCH_REPEAT:-5}"
bench_build "$build" zarbet gen_bench bench_measure
zarbet="$bin/zarbet"
gen="$bin/bench/gen_bench"
measure="$bin/bench/bench_measure"

dir="$root/build/bench/shards_P${p}_N${n}"
"$gen" "$dir" "$p" "$n"
cat "$dir/raw.txt" >/dev/null
records=$((p * n))

# best NAME COMMAND...: fastest wall time of the runs of COMMAND in dir.
best() {
  local name="$1" w fastest=""
  shift
  for ((i = 0; i <= repeat; i++)); do
    if ! (cd "$dir" && "$measure" "$dir/$name.time" "$@" >"$dir/$name.stdout" 2>&1); then
      echo "run_shards.sh: $name failed; its output:" >&2
      cat "$dir/$name.stdout" >&2
      exit 1
    fi
    read -r w _ <"$dir/$name.time"
    # The first run is not counted: it warms the caches.
    if [ "$i" -gt 0 ] && { [ -z "$fastest" ] || awk -v a="$w" -v b="$fastest" 'BEGIN { exit !(a < b) }'; }; then
      fastest="$w"
    fi
  done
  echo "$fastest"
}

# The shards side by side, in one folder, each with its own output and log.
side_by_side="for k in \$(seq $shards); do \"$zarbet\" --shard \$k/$shards -o shard-\$k.met --log shard-\$k.log weather.inp & done; wait"

whole="$(best whole "$zarbet" weather.inp)"
cp "$dir/out.met" "$dir/whole.met"
cp "$dir/met_inferred.out" "$dir/whole.log"
side="$(best shards sh -c "$side_by_side")"
mets=() logs=()
for k in $(seq "$shards"); do mets+=("$dir/shard-$k.met"); logs+=("$dir/shard-$k.log"); done
if ! cat "${mets[@]}" | cmp -s - "$dir/whole.met" || ! cat "${logs[@]}" | cmp -s - "$dir/whole.log"; then
  echo "run_shards.sh: the merged shards differ from the whole run" >&2
  exit 1
fi
last="$(best last "$zarbet" --positions "$p" -o last.met --log last.log weather.inp)"
first="$(best first "$zarbet" --positions 1 -o first.met --log first.log weather.inp)"
before=""
if [ -n "${BENCH_BEFORE:-}" ]; then
  before="$(best before "$BENCH_BEFORE" weather.inp)"
fi

echo "zarbet shards: P = $p positions of N = $n hourly records, fastest of $repeat runs"
echo "machine: $(nproc) cores, $(uname -sr)"
row() { awk -v l="$1" -v r="$2" -v w="$3" 'BEGIN { printf "%-32s %12.0f %9.3f\n", l, r / w, w }'; }
printf "%-32s %12s %9s\n" "run" "records/s" "wall s"
row "whole, 1 process" "$records" "$whole"
[ -z "$before" ] || row "whole, 1 process (BENCH_BEFORE)" "$records" "$before"
row "$shards shards side by side" "$records" "$side"
row "--positions $p (last)" "$records" "$last"
row "--positions 1 (first)" "$records" "$first"
awk -v w="$whole" -v s="$side" -v k="$shards" 'BEGIN {
  printf "speed-up of %d shards: %.2f\n", k, w / s }'
awk -v l="$last" -v f="$first" -v w="$whole" -v p="$p" -v n="$n" 'BEGIN {
  past = (l - f) / (p - 1); comp = w / p
  printf "reading past one position: %.4f s (%.0f records/s), computing one: %.4f s; ratio %.2f\n",
    past, n / past, comp, past / comp }'
rm -f "$dir"/shard-*.met "$dir"/shard-*.log
