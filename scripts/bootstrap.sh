#!/usr/bin/env bash
# Installs what building and testing zarbet needs when a tool is missing
# (Debian or Ubuntu: apt-get, as root or through sudo).
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
if [ ! -e /usr/include/gtest/gtest.h ] && [ ! -e /usr/local/include/gtest/gtest.h ]; then
  need+=(libgtest-dev)
fi
if [ "${ZARBET_NEED_VALGRIND:-0}" = 1 ] && ! command -v valgrind >/dev/null 2>&1; then
  need+=(valgrind)
fi
if [ "${ZARBET_NEED_CLANG:-0}" = 1 ] && ! command -v clang++ >/dev/null 2>&1; then
  need+=(clang)
fi

if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo_cmd=()
  if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}" >/dev/null
fi
