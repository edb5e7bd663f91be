#!/usr/bin/env bash
# Installs what building, running and testing velumo needs on Debian 12, as root.
# Only missing packages are installed, and a second run with nothing changed looks nothing up.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libgif-dev libstb-dev
  zlib1g-dev libdeflate-dev libjpeg62-turbo-dev libfreetype-dev libyaml-cpp-dev libpng-dev
  qt6-base-dev qtkeychain-qt6-dev libcurl4-openssl-dev
  fonts-dejavu-core fonts-liberation2
  python3-aiosmtpd openssl
  qt6-webengine-dev qt6-httpserver-dev qt6-websockets-dev
  libxcb1-dev chromium xvfb xauth x11-utils xdg-user-dirs xdotool
  sox lame mate-backgrounds
)
# Node.js and a JDK may come from elsewhere on a machine: ask for the commands, not the packages.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
command -v javac >/dev/null || packages+=(openjdk-17-jdk-headless)

# run.sh reads this script into its own shell (". tools/install-deps.sh"), which spares a warm start
# one program start: hence BASH_SOURCE for the script's place and return where it is done.
case "${BASH_SOURCE[0]}" in */*) root="${BASH_SOURCE[0]%/*}/.." ;; *) root=.. ;; esac
npmdirs=("$root/tools/player" "$root/tests/support/js")
# A warm start skips the package look-ups: the stamp holds the list that was last found complete,
# and any install or removal since then touches dpkg's status file, which makes the stamp stale.
# It is written last, after the npm folders, which a warm start then need not compare either
# unless a lock file or an installed copy of one is newer. Nothing here starts another program
# when nothing changed.
stamp="${VELUMO_PACKAGES_STAMP:-$root/build/.packages-stamp}"
wanted="${packages[*]}"
last=
[ -f "$stamp" ] && read -r last <"$stamp" || true
current=1
[ "$last" = "$wanted" ] && [ ! /var/lib/dpkg/status -nt "$stamp" ] || current=
for dir in "${npmdirs[@]}"; do
  [ -f "$dir/node_modules/.installed-lock.json" ] && [ ! "$dir/package-lock.json" -nt "$stamp" ] &&
    [ ! "$dir/node_modules/.installed-lock.json" -nt "$stamp" ] || current=
done
if [ -n "$current" ]; then return 0 2>/dev/null || exit 0; fi

if [ ! -f "$stamp" ] || [ "$last" != "$wanted" ] || [ /var/lib/dpkg/status -nt "$stamp" ]; then
  # One query for the whole list; a package dpkg has never heard of is reported on stderr only.
  installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
    awk '$NF == "installed" && $(NF-1) == "ok" { sub(/:.*/, "", $1); print $1 }' || true)"
  missing=()
  for p in "${packages[@]}"; do
    grep -qxF "$p" <<<"$installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
fi
# npm packages, each folder at the versions its package-lock.json pins: the movie player that the
# build ships, and the test tools (the independent SWF and action parsers, the browser driver).
for dir in "${npmdirs[@]}"; do
  if ! cmp -s "$dir/package-lock.json" "$dir/node_modules/.installed-lock.json"; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error &&
      cp package-lock.json node_modules/.installed-lock.json)
  fi
done
mkdir -p "$(dirname "$stamp")"
printf '%s\n' "$wanted" >"$stamp"
