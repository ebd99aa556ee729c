#!/usr/bin/env bash
# Installs the Debian packages QUENDRA needs that are missing. Usage: packages.sh run|test
set -euo pipefail
need=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libqt6printsupport6 qt6-multimedia-dev libsqlite3-dev
      libxlsxwriter-dev libpq-dev fonts-liberation fonts-liberation2 fonts-dejavu-core qt6-translations-l10n librsvg2-bin
      dpkg-dev libcups2-dev)
if [ "${1:-run}" = test ]; then
  need+=(clang-format zbar-tools poppler-utils python3-openpyxl libbenchmark-dev desktop-file-utils libglib2.0-bin
         postgresql cups printer-driver-cups-pdf lintian locales libreoffice-calc-nogui
         xvfb xdotool openbox libxtst-dev libxdamage-dev)
fi
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installo i pacchetti mancanti: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The workbook and journal tests run under an Italian locale as well.
if [ "${1:-run}" = test ] && ! locale -a 2>/dev/null | grep -qix 'it_IT.utf8'; then
  echo "Genero la localizzazione it_IT.UTF-8"
  $sudo localedef -i it_IT -f UTF-8 it_IT.UTF-8
fi
