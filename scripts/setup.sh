#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tamvo needs.
# Idempotent: packages already present are skipped.
set -euo pipefail

PKGS=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev libxkbcommon-dev
  qt6-serialport-dev qt6-charts-dev qt6-tools-dev-tools qt6-translations-l10n
  libsodium-dev libzip-dev libicu-dev libsqlite3-dev libcurl4-openssl-dev
  libqt6sql6-psql postgresql
  libxlsxwriter-dev poppler-utils zbar-tools libzint-dev fonts-nanum-coding
  fonts-nanum xvfb xauth imagemagick socat zip unzip sqlite3 ccache
  python3 openssl
  minisign python3-aiosmtpd python3-openpyxl libreoffice-calc-nogui libfreexl-dev dpkg-dev
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
