#!/usr/bin/env bash
# Rebuilds the seed corpora fuzz/corpus/<harness>/ from the end-to-end
# fixtures, the examples and the fixed inputs of fuzz/fixed:
#   fuzz/seed-corpus.sh [zarbet program, default build/default/zarbet]
# The initmet seeds are met files that zarbet writes for earlier days of the
# fixed stations. Inputs found by fuzzing are not seeds: they go to the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="$(cd "$(dirname "${1:-$root/build/default/zarbet}")" && pwd)/$(basename "${1:-zarbet}")"
[ -x "$exe" ] || { echo "seed-corpus: no zarbet program at $exe" >&2; exit 1; }
corpus="$root/fuzz/corpus"
fixed="$root/fuzz/fixed"
e2e="$root/tests/data/e2e"
rm -rf "$corpus"
mkdir -p "$corpus"/{fuzz_metadata,fuzz_free_format,fuzz_run_raw,fuzz_run_metadata,fuzz_initmet,fuzz_import}

# Inputs of every fixture and example: name, metadata file, raw file.
cases=()
for d in "$e2e"/*/; do cases+=("$(basename "$d")|$d/site.mta|$d/raw.txt"); done
for d in "$root"/examples/*/; do
  [ -f "$d/weather.inp" ] || continue
  mta="$d/$(sed -n 1p "$d/weather.inp" | tr -d '\r')"
  raw="$d/$(sed -n 2p "$d/weather.inp" | tr -d '\r')"
  cases+=("example_$(basename "$d")|$mta|$raw")
done
cases+=("fixed|$fixed/all_columns.mta|$fixed/two_stations_raw.txt")

# The first byte of a free-format seed chooses the read of k numbers:
# byte = 2 (k - 1) for reals, + 1 for whole numbers.
free_seed() {  # mode k file out
  local b=$((2 * ($2 - 1) + $1))
  { printf "\\$(printf '%03o' "$b")"; cat "$3"; } >"$4"
}

for c in "${cases[@]}"; do
  IFS='|' read -r name mta raw <<<"$c"
  # Large examples only slow the free-format harness down.
  free=0; [ "$(wc -c <"$raw")" -gt 4096 ] || free=1
  cp "$mta" "$corpus/fuzz_metadata/$name.mta"
  cp "$mta" "$corpus/fuzz_run_metadata/$name.mta"
  cp "$raw" "$corpus/fuzz_run_raw/$name.txt"
  k="$(awk '$1 == "NO_DATA_COLUMNS" { print $2 }' "$mta")"
  k="${k:-4}"
  [ "$k" -ge 1 ] && [ "$k" -le 40 ] || k=4
  if [ "$free" = 1 ]; then free_seed 0 "$k" "$raw" "$corpus/fuzz_free_format/$name.reals"; fi
done
for d in "$e2e"/*/; do
  free_seed 1 1 "$d/weather.inp" "$corpus/fuzz_free_format/$(basename "$d").control"
done

# A raw file for the fixed metadata (36 columns) with both stations, taken
# from each fixture that has 36 numbers per record: its station, then the
# same records as station 43.
for d in "$e2e"/*/; do
  [ "$(awk '$1 == "NO_DATA_COLUMNS" { print $2 }' "$d/site.mta")" = 36 ] || continue
  out="$corpus/fuzz_run_raw/$(basename "$d")_two_stations.txt"
  cat "$d/raw.txt" >"$out"
  sed -n '2,$p' "$d/raw.txt" | sed '1s/MET [0-9]*/MET 43/' >>"$out"
done

# Earlier met files for the initmet run (day 45 of 2006, hours 9 to 12,
# stations 42 and 43): the fixed raw file moved to earlier days.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$fixed/all_columns.mta" "$work/site.mta"
earlier() {  # name, then an awk program that rewrites the records
  printf 'site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n' >"$work/weather.inp"
  awk "$2" "$fixed/two_stations_raw.txt" >"$work/raw.txt"
  (cd "$work" && "$exe" weather.inp >/dev/null)
  cp "$work/out.met" "$corpus/fuzz_initmet/$1.met"
}
# The day before: a gap of 20 hours, filled by interpolation.
earlier day_before '/^2006 / { $2 = 44 } { print }'
# Five days before: the gap message.
earlier five_days_before '/^2006 / { $2 = 40 } { print }'
# The same day, earlier hours: kept records overlap the new ones.
earlier same_day '/^2006 / { $3 = $3 - 2 } { print }'
# A whole day of records two days before, so that the gap repeats it.
printf 'site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n' >"$work/weather.inp"
{
  echo "whole day"
  for st in 42 43; do
    echo "LAT 40.01 LON -105.27 ELE 1655.0 MET $st"
    for h in $(seq 0 23); do
      echo "2006 43 $h 0 84000 $((30 + h)).0 0.8 5.0 200 0.0$((h % 3)) 1 0.0 1 0.5 0.5 6 0.3 2.5 3 0.1 7.5 5 -999 -999 -999 -999 -999 -999 -999 -999 1.0 270.0 8.0 2 10.0 0.05"
    done
  done
} >"$work/raw.txt"
(cd "$work" && "$exe" weather.inp >/dev/null)
cp "$work/out.met" "$corpus/fuzz_initmet/whole_day.met"
# Another station: no earlier block is continued.
earlier other_station '/^LAT/ { sub(/MET [0-9]+/, "MET 7") } /^2006 / { $2 = 44 } { print }'

# The import's seeds: the first byte chooses what the rest is (0 stamps,
# 1 fields, 2 headers, 3 a whole table, 4 the options and values of a
# generated table).
seed() {  # mode out, the rest from standard input
  { printf "\\$(printf '%03o' "$1")"; cat; } >"$corpus/fuzz_import/$2"
}
imports="$root/tests/data/import"
printf '2023-05-02T13:45Z\n2023-05-02 13:45:10+02:00\n05/02/2023\n02.05.2023\n20230502\n13:45\n2400\n' |
  seed 0 stamps
for t in "$imports"/*/*.csv "$imports"/*/*.dat; do
  head -c 4096 "$t" | seed 1 "fields_$(basename "$t")"
  head -n 1 "$t" | tr ',;\t' '\n\n\n' | seed 2 "headers_$(basename "$t")"
  head -c 16384 "$t" | seed 3 "table_$(basename "$t")"
done
for k in 0 1 2 3 4 5 6 7; do
  LC_ALL=C awk -v k="$k" 'BEGIN { for (i = 0; i < 600; i++) printf "%c", 1 + (i * 37 + k * 11) % 255 }' |
    seed 4 "generated_$k"
done

echo "seeds: $(find "$corpus" -type f | wc -l) files in $corpus"
