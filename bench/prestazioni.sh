#!/usr/bin/env bash
# Builds the benchmarks in a release build and prints every performance figure, on the
# small, the large and the XL archive, beside its floor (the minimal sqlite3 or libpq work,
# a bare window); the server figures on a PostgreSQL cluster of the benchmark's own; the
# real-window figures (bench_realwindow) with the real program on an Xvfb of its own.
# "archive:0" is the small archive, "archive:1" the large one, "archive:2" the XL one; in
# bench_realwindow "xl:0" is the large archive and "xl:1" the XL one. The archives are
# written once into build/release/bench-archives (the XL one takes a few minutes) and kept.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDRA_TESTS=OFF \
      -DQUENDRA_BENCH=ON >/dev/null
cmake --build "$root/build/release" -j 4 >/dev/null
export QUENDRA_BENCH_ARCHIVES="${QUENDRA_BENCH_ARCHIVES:-$root/build/release/bench-archives}"
mkdir -p "$QUENDRA_BENCH_ARCHIVES"
echo "Macchina: $(nproc) core, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), carico $(cut -d' ' -f1-3 /proc/loadavg)"
"$root/build/release/bench/bench_realwindow" 2>/dev/null | grep -E '^(BM_|Benchmark|-)'
export QT_QPA_PLATFORM=offscreen
for b in bench_desk bench_serverdesk bench_queue bench_startup bench_windows bench_attestati; do
    "$root/build/release/bench/$b" 2>/dev/null | grep -E '^(BM_|Benchmark|-)'
done
