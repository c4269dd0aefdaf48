# Sourced by the bench scripts: builds zarbet and the bench tools when asked
# and checks that they are there.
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
