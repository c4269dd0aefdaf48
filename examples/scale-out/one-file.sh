#!/usr/bin/env bash
# One big raw file of many data positions on the cores of this machine, or
# on several hosts: N shards side by side, then the merge.
#
#   ZARBET=/path/to/zarbet examples/scale-out/one-file.sh [N] [control-file]
#
# Run it in the folder of the control file. Shard k writes shard-k.met and
# shard-k.log; merge.sh then puts them together as out.met and
# met_inferred.out (set OUT and LOG to name them otherwise). parallel's
# --keep-order prints the shards' standard outputs in shard order, so that
# the merged standard output is that of the whole run (a message about the
# metadata itself is printed by every shard). --strict makes a warning stop
# its shard, and parallel then the others: in a batch nobody reads the
# warnings, and a warned mistake gives a wrong met file with status 0.
#
# On several hosts: HOSTS="host1,host2" (parallel -S; ':' is this machine).
# The control, metadata and raw files (and the earlier met file of a
# continuation) are copied once to each host, into a folder of the same
# name as this one, and the shard files come back. The copies stay there:
# on a host that shares this file system they are the files here, which a
# cleanup would delete. zarbet must be installed there under the same path.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
zarbet="${ZARBET:-$(command -v zarbet)}"
n="${1:-$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)}"
control="${2:-weather.inp}"

remote=()
if [ -n "${HOSTS:-}" ]; then
  # The inputs named by the control file: its first two lines, and the
  # fifth (the earlier met file) when the fourth (initmet) is 1.
  line() { sed -n "$1p" "$control" | sed 's/[[:space:]]*$//'; }
  remote=(-S "$HOSTS" --workdir . --basefile "$control" --basefile "$(line 1)"
          --basefile "$(line 2)" --return shard-{}.met --return shard-{}.log)
  if [ "$(line 4)" -eq 1 ] 2>/dev/null; then remote+=(--basefile "$(line 5)"); fi
fi

seq "$n" | parallel --keep-order --halt now,fail=1 "${remote[@]}" \
  "$zarbet" --strict --shard {}/"$n" -o shard-{}.met --log shard-{}.log "$control"
"$here/merge.sh" "$n"
