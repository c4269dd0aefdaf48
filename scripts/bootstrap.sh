#!/usr/bin/env bash
# Installs what building and testing zarbet needs when a tool is missing
# (Debian or Ubuntu: apt-get, as root); with ZARBET_NEED_CLUSTER=1 (the
# tests), GNU parallel, Slurm and an ssh server for the scale-out tests
# too. Run by another user, it names what is missing and how to install it,
# and installs nothing itself.
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
if [ ! -e /usr/include/gtest/gtest.h ] && [ ! -e /usr/local/include/gtest/gtest.h ]; then
  need+=(libgtest-dev)
fi
# zarbet import reads units with UDUNITS-2 and time zones with the date/tz
# library over the system's time-zone database.
[ -e /usr/include/udunits2.h ] || [ -e /usr/include/udunits2/udunits2.h ] || need+=(libudunits2-dev)
[ -e /usr/include/date/tz.h ] || need+=(libhowardhinnant-date-dev)
[ -e /usr/share/zoneinfo/Europe/Berlin ] || need+=(tzdata)
# --netcdf writes its file with netCDF-C; its tests read the file back
# with ncdump (netcdf-bin) and with xarray over netCDF4, which Debian
# installs for its own /usr/bin/python3.
# The tests of zarbet import make their NetCDF files with ncgen
# (netcdf-bin) from CDL texts.
[ -e /usr/include/netcdf.h ] || need+=(libnetcdf-dev)
command -v ncgen >/dev/null 2>&1 || need+=(netcdf-bin)
if [ "${ZARBET_NEED_NETCDF_TOOLS:-0}" = 1 ]; then
  /usr/bin/python3 -c 'import xarray' >/dev/null 2>&1 || need+=(python3-xarray)
  /usr/bin/python3 -c 'import netCDF4' >/dev/null 2>&1 || need+=(python3-netcdf4)
fi
if [ "${ZARBET_NEED_CLANG_FORMAT:-0}" = 1 ] && ! command -v clang-format >/dev/null 2>&1; then
  need+=(clang-format)
fi
if [ "${ZARBET_NEED_CLANG_TIDY:-0}" = 1 ] && ! command -v clang-tidy >/dev/null 2>&1; then
  need+=(clang-tidy)
fi
# The browser test of the quick-look report renders it in Debian's chromium
# and measures its printed pages with pdftoppm (poppler-utils).
if [ "${ZARBET_NEED_CHROMIUM:-0}" = 1 ] && ! command -v chromium >/dev/null 2>&1 &&
  ! command -v chromium-browser >/dev/null 2>&1; then
  need+=(chromium)
fi
if [ "${ZARBET_NEED_CHROMIUM:-0}" = 1 ] && ! command -v pdftoppm >/dev/null 2>&1; then
  need+=(poppler-utils)
fi
if [ "${ZARBET_NEED_VALGRIND:-0}" = 1 ] && ! command -v valgrind >/dev/null 2>&1; then
  need+=(valgrind)
fi
# The fuzzing harnesses need clang++ with its libFuzzer and sanitizer
# runtimes: a tiny harness must link with -fsanitize=fuzzer.
clang_links_fuzzer() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local dir rc=0
  dir="$(mktemp -d)"
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' \
    >"$dir/probe.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$dir/probe.cpp" -o "$dir/probe" \
    >/dev/null 2>&1 || rc=1
  rm -rf "$dir"
  return "$rc"
}
if [ "${ZARBET_NEED_CLANG:-0}" = 1 ] && ! clang_links_fuzzer; then
  need+=(clang libclang-rt-dev)
fi

# GNU parallel runs the scale-out recipe in the tests; without it that test
# is skipped, so it is installed only for the tests (scripts/test sets
# ZARBET_NEED_CLUSTER) and when bootstrap may install.
# (moreutils has a parallel of its own, with other options.)
if [ "${ZARBET_NEED_CLUSTER:-0}" = 1 ] && ! parallel --version 2>/dev/null | grep -q 'GNU parallel'; then
  if [ "$(id -u)" = 0 ]; then
    need+=(parallel)
  else
    echo "bootstrap: GNU parallel is missing, so the scale-out recipe test is skipped;" \
      "to run it, as root: apt-get install parallel" >&2
  fi
fi

# The cluster tests start a one-node Slurm (with munge) and an ssh server
# of this machine, which needs root: for the tests, as root, they are
# installed, without the packages they merely recommend. Packaging
# (scripts/package) needs dpkg-shlibdeps and file for the package's Depends
# line.
lean=()
if [ "$(id -u)" = 0 ] && [ "${ZARBET_NEED_CLUSTER:-0}" = 1 ]; then
  for tool in munged:munge slurmctld:slurm-wlm slurmd:slurm-wlm sbatch:slurm-wlm \
    sshd:openssh-server rsync:rsync; do
    PATH="$PATH:/usr/sbin:/sbin" command -v "${tool%%:*}" >/dev/null 2>&1 || lean+=("${tool#*:}")
  done
fi
if [ "${ZARBET_NEED_PACKAGING:-0}" = 1 ]; then
  command -v dpkg-shlibdeps >/dev/null 2>&1 || need+=(dpkg-dev)
  command -v file >/dev/null 2>&1 || need+=(file)
fi

if [ ${#need[@]} -gt 0 ] || [ ${#lean[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "bootstrap: missing ${need[*]}; install them as root:" >&2
    echo "  apt-get install ${need[*]}" >&2
    exit 1
  fi
  echo "installing: ${need[*]} ${lean[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  if [ ${#need[@]} -gt 0 ]; then apt-get install -y -qq "${need[@]}" >/dev/null; fi
  if [ ${#lean[@]} -gt 0 ]; then
    apt-get install -y -qq --no-install-recommends "${lean[@]}" >/dev/null
  fi
fi
