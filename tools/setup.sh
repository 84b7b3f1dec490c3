#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the independent
# reference tools need. Skips what is already present; safe to run again.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ ccache pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libpcre2-dev libpugixml-dev nlohmann-json3-dev
  libcurl4-openssl-dev libssl-dev libsqlite3-dev zlib1g-dev
  qt6-base-dev qt6-charts-dev fonts-liberation
  python3 python3-pefile libxml2-utils openssl
  mingw-w64 binutils-mingw-w64 fpc fpc-source wine64 translate-toolkit
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
