#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, runs every test headless.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/packages.sh" test
# Code the formatter would change fails the run before anything is built.
(cd "$here" && find src tools tests bench -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run --Werror)
cmake -S "$here" -B "$here/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENDRA_SANITIZE=ON \
      -DQUENDRA_TESTS=ON -DQUENDRA_BENCH=ON >/dev/null
cmake --build "$here/build/test"
export QT_QPA_PLATFORM=offscreen
cd "$here/build/test"
ctest --output-on-failure -j "$(nproc)"
