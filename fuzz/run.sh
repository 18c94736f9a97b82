#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what it needs when it is missing, builds the fuzz target when
# needed and fuzzes the whole conversion for a bounded time, starting from a
# copy of fuzz/seeds (and of the inputs kept in tests/data/fuzz-regressions)
# in a temporary folder.
# Exits non-zero when the fuzzer finds a crash, a leak, a timeout or a
# sanitizer report; the input that caused it is kept in the build folder.
#
#   fuzz/run.sh [SECONDS] [LIBFUZZER-OPTION...]      (default 60 seconds)
#   fuzz/run.sh 1800 -fork=4                         (four processes at once)
#
# BUILD_DIR names the build folder (default build-fuzz); it is configured
# with clang when it does not exist yet.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ "$#" -gt 0 ] && shift
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [SECONDS] [LIBFUZZER-OPTION...]" >&2; exit 2 ;;
esac
build=${BUILD_DIR:-$root/build-fuzz}
case "$build" in /*) ;; *) build=$PWD/$build ;; esac

"$root/scripts/install-deps" fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  command -v clang++ >/dev/null || { echo "$0: clang++ is needed" >&2; exit 2; }
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DINBOX_IMPORT_FUZZ=ON \
    -DINBOX_IMPORT_TESTS=OFF -DINBOX_IMPORT_BENCHMARKS=OFF
fi
cmake --build "$build" --target convert_fuzzer

work=$(mktemp -d "${TMPDIR:-/tmp}/inbox-import-fuzz-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The seeds, and the inputs kept from earlier findings.
cp -R "$root/fuzz/seeds" "$work/corpus"
cp "$root/tests/data/fuzz-regressions/"* "$work/corpus/" 2>/dev/null || true
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"

# Each worker of -fork or -jobs writes its log in the current folder.
cd "$work"
status=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1} \
  "$build/convert_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -dict="$root/fuzz/mail.dict" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" \
    "$@" corpus || status=$?

if [ "$status" -ne 0 ]; then
  for log in fuzz-*.log; do
    [ -f "$log" ] && tail -n 60 "$log" >&2
  done
  echo "$0: the fuzzer failed (exit status $status); inputs kept in $artifacts:" >&2
  ls -l "$artifacts" >&2
  exit "$status"
fi
echo "$0: no failure in ${seconds} s; the corpus holds $(ls corpus | wc -l) inputs" >&2
