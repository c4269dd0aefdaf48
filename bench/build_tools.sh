# Sourced by the bench scripts: reads their options, builds zarbet and the
# bench tools when asked and checks that they are there.
#
#   bench_options ALLOWED ARG...
#
# ALLOWED: the options the script takes among --quick and --no-build. Sets
# $quick (0 or 1) and $build (1, 0 after --no-build); -h/--help prints the
# script's leading comment; anything else is a usage error (status 2).
#
#   bench_build BUILD TARGET...
#
# BUILD 1 configures the preset $BENCH_PRESET (default "default") with the
# bench tools on and builds the targets; 0 only checks them. Sets $preset and
# $bin, the build folder ($BENCH_BUILD_DIR, default build/<preset>). Needs
# $root, the top of the source tree.
bench_build() {
  local build="$1"
  shift
  preset="${BENCH_PRESET:-default}"
  bin="${BENCH_BUILD_DIR:-$root/build/$preset}"
  if [ "$build" = 1 ]; then
    bash "$root/scripts/bootstrap.sh"
    local jobs
    jobs="$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)"
    (cd "$root" && cmake --preset "$preset" -DZARBET_BENCH=ON >/dev/null)
    (cd "$root" && cmake --build --preset "$preset" -j "$jobs" --target "$@" >/dev/null)
  fi
  local t exe
  for t in "$@"; do
    case "$t" in
      zarbet) exe="$bin/zarbet" ;;
      *) exe="$bin/bench/$t" ;;
    esac
    [ -x "$exe" ] || { echo "$(basename "$0"): $exe is missing (build first)" >&2; exit 1; }
  done
}

bench_options() {
  local allowed="$1" arg
  shift
  quick=0
  build=1
  for arg in "$@"; do
    case " $allowed -h --help " in
      *" $arg "*) ;;
      *) echo "$(basename "$0"): unknown argument '$arg'" >&2; exit 2 ;;
    esac
    case "$arg" in
      --quick) quick=1 ;;
      --no-build) build=0 ;;
      -h|--help) awk 'NR > 1 && /^#/ { print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    esac
  done
}
