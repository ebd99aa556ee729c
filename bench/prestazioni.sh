#!/usr/bin/env bash
# Builds the benchmarks in a release build and prints every performance figure, on the
# small and the large archive, beside its floor (the minimal sqlite3 or libpq work, a bare
# window); the server figures on a PostgreSQL cluster of the benchmark's own.
# "large:0" is the small archive, "large:1" the large one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDRA_TESTS=OFF \
      -DQUENDRA_BENCH=ON >/dev/null
cmake --build "$root/build/release" -j 4 >/dev/null
export QT_QPA_PLATFORM=offscreen
echo "Macchina: $(nproc) core, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
for b in bench_desk bench_serverdesk bench_startup bench_windows bench_attestati; do
    "$root/build/release/bench/$b" 2>/dev/null | grep -E '^(BM_|Benchmark|-)'
done
