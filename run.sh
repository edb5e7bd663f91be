#!/usr/bin/env bash
# Installs what is missing, builds velumo and starts it on a per-user copy of the system folder.
# A warm start (built, nothing changed) costs little beside the program's own start: what checks
# can be made by bash itself is, without starting other programs.
set -euo pipefail
case "$0" in */*) cd "${0%/*}" ;; esac
. tools/install-deps.sh
shopt -s globstar dotglob nullglob

# Configure once, when the build folder is new; afterwards ninja itself configures again when a
# CMakeLists.txt or a source folder changed.
if [ ! -f build/release/build.ninja ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELUMO_TESTS=OFF
fi
# Build when something the build reads is newer than the last build that ended well: a source (a
# file added or removed makes its folder newer), the movie player's npm package, an installed or
# removed Debian package, or the build's configuration. ninja's own check re-reads every globbed
# source folder, which takes seconds when nothing changed.
program=build/release/shell/velumo
built=build/release/.built
changed() {
  [ ! -x "$program" ] || [ ! -f "$built" ] || [ build/release/build.ninja -nt "$built" ] ||
    [ build/release/CMakeCache.txt -nt "$built" ] || [ /var/lib/dpkg/status -nt "$built" ] ||
    [ tools/player/node_modules/.installed-lock.json -nt "$built" ] ||
    [ -n "$(find . \( -path ./build -o -path ./.git -o -name node_modules \) -prune -o -newer "$built" -print -quit)" ]
}
if changed; then
  # Stamped with the time the build began, so that a file changed while it runs counts next time.
  touch "$built.new"
  ninja -C build/release -j "$(nproc)"
  mv "$built.new" "$built"
fi

if [ ! -x "$program" ]; then
  echo "The editor program velumo is not built yet." >&2
  exit 1
fi

# Each user works on an own copy of the shipped system folder, made on first run. What the build
# makes (templates and demos, the player, fonts, pictures, help pages) is the program's own: a
# newer build replaces the user's older copy of it. Of the shipped sources, later runs only add
# what is missing, so settings, projects and edited files stay as they are. Only the files to
# copy are handed to cp, which runs only when there are some.
userdir="${XDG_DATA_HOME:-$HOME/.local/share}/velumo/system"
case "$userdir" in /*) ;; *) userdir="$PWD/$userdir" ;; esac
[ -d "$userdir" ] || mkdir -p "$userdir"
# What the build makes comes first, as it did when it was copied over the shipped folder.
copy() {  # copy <from> <cp option> <test>: the files under <from> whose copy passes <test>
  local from="$1" option="$2" test="$3" f
  local files=()
  for f in "$from"/**; do
    f="${f#"$from"/}"
    if [ -d "$from/$f" ] && [ ! -L "$from/$f" ]; then
      [ -d "$userdir/$f" ] || mkdir -p "$userdir/$f"
    elif [ "$test" = newer ] && [ "$from/$f" -nt "$userdir/$f" ]; then
      files+=("$f")
    elif [ "$test" = missing ] && [ ! -e "$userdir/$f" ] && [ ! -L "$userdir/$f" ]; then
      files+=("$f")
    fi
  done
  if ((${#files[@]})); then (cd "$from" && cp -P --parents "$option" -t "$userdir"/ -- "${files[@]}"); fi
}
if [ -d build/release/system ]; then copy build/release/system --update newer; fi
copy system --no-clobber missing
# A test environment's offscreen platform would keep the window from showing.
if [ "${QT_QPA_PLATFORM:-}" = offscreen ]; then unset QT_QPA_PLATFORM; fi
exec "$program" "$userdir/" "$@"
