#!/usr/bin/env bash
# Cost of zarbet import: a station-table export of P stations with N hourly
# rows each (one row per station and hour, ISO stamps in UTC, site columns
# on every row) is imported, then zarbet runs on what the import wrote.
#
#   bench/run_import.sh [--no-build]
#
# Prints the fastest wall and CPU seconds and the peak resident memory of
# the import and of the run, and the import's share of both. The import is
# then repeated on a table of 10 times P stations: a streamed import keeps
# its peak memory while the table grows tenfold.
#
# Settings from the environment:
#   BENCH_P       stations (default 10)
#   BENCH_N       hourly rows per station (default 8760, one year)
#   BENCH_REPEAT  measured runs of each, after one unmeasured run (default 5)
#   BENCH_PRESET  CMake preset to build with (default "default")
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/build_tools.sh"
bench_options "--no-build" "$@"
p="${BENCH_P:-10}"
n="${BENCH_N:-8760}"
repeat="${BENCH_REPEAT:-5}"
bench_build "$build" zarbet bench_measure
zarbet="$bin/zarbet"
measure="$bin/bench/bench_measure"

# table FILE STATIONS: the export, rows sorted by station, then time.
table() {
  awk -v p="$2" -v n="$n" 'BEGIN {
    print "station,latitude,longitude,elevation,time,temperature (degC),relative_humidity (%)," \
          "pressure (hPa),wind_speed (m/s),wind_direction (deg),precipitation (mm)"
    for (s = 1; s <= p; s++) {
      lat = 40 + s * 0.01; lon = -105 - s * 0.01; elev = 1500 + s
      for (k = 0; k < n; k++) {
        t = 1672531200 + k * 3600
        # the calendar of 2023 onwards, from seconds since 1970
        d = int(t / 86400); h = (t % 86400) / 3600
        z = d + 719468; era = int(z / 146097); doe = z - era * 146097
        yoe = int((doe - int(doe / 1460) + int(doe / 36524) - int(doe / 146096)) / 365)
        y = yoe + era * 400; doy = doe - (365 * yoe + int(yoe / 4) - int(yoe / 100))
        mp = int((5 * doy + 2) / 153); dd = doy - int((153 * mp + 2) / 5) + 1
        mm = mp < 10 ? mp + 3 : mp - 9; if (mm <= 2) y++
        printf "ST%03d,%.2f,%.2f,%d,%04d-%02d-%02dT%02d:00Z,%.1f,%d,%.1f,%.1f,%d,%.1f\n",
          s, lat, lon, elev, y, mm, dd, h, 5 + 8 * sin((h - 9) / 3.82), 60 + (k % 30),
          850 + (k % 50) / 10, 2 + (k % 7) / 2, (k * 7) % 360, (k % 37 == 0) ? 0.4 : 0
      }
    }
  }' >"$1"
}

# once DIR NAME ARGS...: one run in DIR; sets wall, cpu and kib.
once() {
  local dir="$1" name="$2"
  shift 2
  (cd "$dir" && "$measure" "$dir/$name.time" "$@" >/dev/null 2>&1) ||
    { echo "run_import.sh: $name failed in $dir" >&2; exit 1; }
  local user sys status
  read -r wall user sys kib status <"$dir/$name.time"
  cpu="$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.6f", u + s }')"
}

# best DIR NAME ARGS...: the fastest of the measured runs (wall, CPU) and
# the largest peak, in best_wall, best_cpu and best_kib.
best() {
  local dir="$1" name="$2" i
  shift 2
  once "$dir" "$name" "$@"
  best_wall="" best_cpu="" best_kib=0
  for ((i = 1; i <= repeat; i++)); do
    once "$dir" "$name" "$@"
    if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
      best_wall="$wall"
      best_cpu="$cpu"
    fi
    [ "$kib" -le "$best_kib" ] || best_kib="$kib"
  done
}

dir="$root/build/bench/import_P${p}_N${n}"
rm -rf "$dir"
mkdir -p "$dir"
table "$dir/export.csv" "$p"
size="$(wc -c <"$dir/export.csv")"

best "$dir" import "$zarbet" import -f export.csv
i_wall="$best_wall" i_cpu="$best_cpu" i_kib="$best_kib"
best "$dir" run "$zarbet" -q
r_wall="$best_wall" r_cpu="$best_cpu" r_kib="$best_kib"

big="$root/build/bench/import_P$((p * 10))_N${n}"
rm -rf "$big"
mkdir -p "$big"
table "$big/export.csv" $((p * 10))
best "$big" import "$zarbet" import -f export.csv
b_wall="$best_wall" b_kib="$best_kib"

echo "zarbet import: $p stations x $n hourly rows ($((p * n)) rows, $((size / 1024)) KiB), fastest of $repeat runs"
printf "%-22s %9s %9s %10s\n" "" "wall s" "CPU s" "peak MiB"
awk -v w="$i_wall" -v c="$i_cpu" -v k="$i_kib" 'BEGIN { printf "%-22s %9.3f %9.3f %10.1f\n", "import", w, c, k / 1024 }'
awk -v w="$r_wall" -v c="$r_cpu" -v k="$r_kib" 'BEGIN { printf "%-22s %9.3f %9.3f %10.1f\n", "run on the import", w, c, k / 1024 }'
awk -v a="$i_wall" -v b="$r_wall" 'BEGIN { printf "import / run, wall: %.2f\n", a / b }'
awk -v w="$b_wall" -v k="$b_kib" -v q="$((p * 10))" 'BEGIN {
  printf "%-22s %9.3f %9s %10.1f\n", "import, " q " stations", w, "", k / 1024 }'
awk -v a="$b_kib" -v b="$i_kib" 'BEGIN { printf "import peak memory, 10x the table / 1x: %.2f\n", a / b }'
