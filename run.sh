#!/usr/bin/env bash
# Installs what is missing, builds QUENDRA and starts it on FOLDER (default dati/).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/packages.sh" run
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDRA_TESTS=OFF >/dev/null
cmake --build "$here/build/release"
folder="${1:-$here/dati}"
mkdir -p "$folder"
cd "$folder"
exec "$here/build/release/quendra"
