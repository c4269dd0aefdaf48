#!/usr/bin/env bash
# The merge of N shards: a plain cat, in shard order.
#
#   examples/scale-out/merge.sh N
#
# Puts shard-1.met .. shard-N.met together as $OUT (default out.met) and
# shard-1.log .. shard-N.log as $LOG (default met_inferred.out), and, when
# the shards' standard outputs were kept as shard-k.stdout (the Slurm
# script), those as $STDOUT (default merged.stdout). A missing shard file
# stops the merge before anything is written.
set -euo pipefail
n="$1"
out="${OUT:-out.met}"
log="${LOG:-met_inferred.out}"
mets=() logs=() stdouts=()
for k in $(seq "$n"); do
  mets+=("shard-$k.met")
  logs+=("shard-$k.log")
  stdouts+=("shard-$k.stdout")
done
for f in "${mets[@]}" "${logs[@]}"; do
  [ -f "$f" ] || { echo "merge.sh: $f is missing; did its shard fail?" >&2; exit 1; }
done
cat "${mets[@]}" >"$out.tmp" && mv "$out.tmp" "$out"
cat "${logs[@]}" >"$log.tmp" && mv "$log.tmp" "$log"
if [ -f shard-1.stdout ]; then cat "${stdouts[@]}" >"${STDOUT:-merged.stdout}"; fi
