#!/usr/bin/env bash
# Builds the whole suite (Debug, AddressSanitizer and UBSan) and runs every test.
# Installs what a fresh Debian machine lacks first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# ccache, when the machine has it, makes a rebuild in a fresh clone quick.
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVO_SANITIZE=ON "${launcher[@]}"
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 1500
