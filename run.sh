#!/usr/bin/env bash
# Installs what is missing, builds velumo and starts it on a per-user copy of the system folder.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh

# Configure once, when the build folder is new; afterwards ninja itself configures again when a
# CMakeLists.txt or a source folder changed, so a warm start costs only ninja's check.
if [ ! -f build/release/build.ninja ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELUMO_TESTS=OFF
fi
ninja -C build/release -j "$(nproc)"

program=build/release/shell/velumo
if [ ! -x "$program" ]; then
  echo "The editor program velumo is not built yet." >&2
  exit 1
fi

# Each user works on an own copy of the shipped system folder, made on first run. What the build
# makes (templates and demos, the player, fonts, pictures, help pages) is the program's own: a
# newer build replaces the user's older copy of it. Of the shipped sources, later runs only add
# what is missing, so settings, projects and edited files stay as they are.
userdir="${XDG_DATA_HOME:-$HOME/.local/share}/velumo/system"
mkdir -p "$userdir"
# What the build makes comes first, as it did when it was copied over the shipped folder.
if [ -d build/release/system ]; then cp -r --update build/release/system/. "$userdir"/; fi
cp -r --no-clobber system/. "$userdir"/
# A test environment's offscreen platform would keep the window from showing.
if [ "${QT_QPA_PLATFORM:-}" = offscreen ]; then unset QT_QPA_PLATFORM; fi
exec "$program" "$userdir/" "$@"
