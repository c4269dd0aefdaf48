#!/usr/bin/env bash
# Many raw files: one zarbet per station folder, as many at a time as the
# machine has cores. Each folder holds its own weather.inp and the files it
# names; each run writes its output and met_inferred.out in its folder.
#
#   ZARBET=/path/to/zarbet examples/scale-out/many-files.sh stations/*/
#
# zarbet is named by its path (the runs change folder); a folder whose run
# fails is named on standard error, the others go on, and the status is
# non-zero when any run failed. --strict makes a warning a failure: in a
# batch nobody reads the warnings of each run, and a warned mistake (a unit,
# a column, a clock) gives a wrong met file with status 0.
set -euo pipefail
zarbet="${ZARBET:-$(command -v zarbet)}"
jobs="${JOBS:-$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)}"
[ "$#" -gt 0 ] || { echo "usage: $0 FOLDER..." >&2; exit 2; }
printf '%s\0' "$@" | xargs -0 -P "$jobs" -I{} sh -c \
  'cd "$1" && "$2" --strict weather.inp || { echo "zarbet failed in $1" >&2; exit 1; }' sh {} "$zarbet"
