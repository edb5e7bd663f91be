#!/usr/bin/env bash
# Installs what building, running and testing velumo needs on Debian 12, as root.
# Only missing packages are installed, so a second run costs a few dpkg look-ups.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libjpeg62-turbo-dev libfreetype-dev libpng-dev
  qt6-base-dev qtkeychain-qt6-dev libcurl4-openssl-dev
  fonts-dejavu-core fonts-liberation2
  python3-aiosmtpd openssl
  qt6-webengine-dev qt6-httpserver-dev qt6-websockets-dev
  libxcb1-dev chromium xvfb xauth x11-utils xdotool
)
# Node.js and a JDK may come from elsewhere on a machine: ask for the commands, not the packages.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
command -v javac >/dev/null || packages+=(openjdk-17-jdk-headless)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
# npm packages, each folder at the versions its package-lock.json pins: the movie player that the
# build ships, and the test tools (the independent SWF and action parsers, the browser driver).
for dir in "$root/tools/player" "$root/tests/support/js"; do
  if ! cmp -s "$dir/package-lock.json" "$dir/node_modules/.installed-lock.json"; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error &&
      cp package-lock.json node_modules/.installed-lock.json)
  fi
done
