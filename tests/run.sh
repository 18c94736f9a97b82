#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the tests need when it is missing, builds the project and
# runs every test twice: once as built for use, and once under
# AddressSanitizer and UndefinedBehaviorSanitizer (all but the desktop
# tests, which drive real file managers and run once).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

scripts/install-deps test desktop

cmake -S . -B build -G Ninja -DINBOX_IMPORT_TESTS=ON
cmake --build build
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DINBOX_IMPORT_TESTS=ON -DINBOX_IMPORT_SANITIZE=ON \
  -DINBOX_IMPORT_BENCHMARKS=OFF
cmake --build build-sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$jobs"
