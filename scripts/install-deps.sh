#!/usr/bin/env bash
# Installs, with apt-get, whatever the suite needs to build, test and play.
set -euo pipefail
need=()
for pkg in g++ cmake ninja-build libsdl2-dev libgtest-dev libbenchmark-dev \
           freedoom chocolate-doom zdbsp glbsp xvfb xauth; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if ((${#need[@]})); then
  echo "Installing: ${need[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi
