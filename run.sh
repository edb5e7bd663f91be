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
# Build when something the build reads changed since the last build that ended well: a source
# (a file added or removed changes its folder), the movie player's npm package, an installed or
# removed Debian package, or the build's configuration. ninja's own check re-reads every globbed
# source folder, which takes seconds when nothing changed, so it runs only then.
#
# What the last build read is known by a listing of each file's identity and times (inode, size,
# modification and change time), kept in the stamp: any difference counts, whichever way the
# times moved, so an edit made after the clock went back, or a copy that kept a file's old time
# (cp -p, tar x, rsync -a), is seen. A symbolic link counts by itself and by what it names, but
# the walk never follows it: a link to a folder out of the tree (even to /) costs one look at
# that folder.
program=build/release/shell/velumo
built=build/release/.built
# One line per file: path, type, inode, size, modification and change time, link text. The
# build's configuration comes first; what each link in the tree names, under the link's own path
# and looked at but never walked, last.
listing_format='%p\t%y\t%i\t%s\t%T@\t%C@\t%l\n'
configuration=(build/release/build.ninja build/release/CMakeCache.txt)
list_files() {
  local line links=()
  listing=$(find "$@" \( -path ./build -o -path ./.git -o -name node_modules \) -prune -o \
    -printf "$listing_format" 2>/dev/null || true)
  if [[ $listing == *$'\t'l$'\t'* ]]; then
    while IFS= read -r line; do
      if [[ $line == *$'\t'l$'\t'* ]]; then links+=("${line%%$'\t'*}"); fi
    done <<<"$listing"
    listing+=$'\n'$(stat -L --printf '@%n\t%F\t%i\t%s\t%.9Y\t%.9Z\n' -- "${links[@]}" 2>/dev/null || true)
  fi
}
list_files "${configuration[@]}" . /var/lib/dpkg/status tools/player/node_modules/.installed-lock.json
listed=""
if [ -f "$built" ]; then IFS= read -r -d '' listed < "$built" || true; fi
if [ ! -x "$program" ] || [ "$listing" != "$listed" ]; then
  # A changed file whose time is not later than the last build's end gets a time after it, so that
  # ninja, which then decides what is out of date by modification times, sees it (through a link,
  # the file it names); after the clock went back, that time is still the future.
  if [ -n "$listed" ]; then
    printf -v now '%(%s)T' -1
    after=$(($(stat -c %Y "$built") + 1))
    ((after > now)) || after=$now
    while IFS=$'\t' read -r f _; do
      f="${f#@}"
      if [ -f "$f" ] && [ ! "$f" -nt "$built" ]; then touch -c -m -d "@$after" -- "$f"; fi
    done < <(comm -13 <(sort <<<"$listed") <(sort <<<"$listing"))
  fi
  # The sources are listed before the build, so that a file changed while it runs counts next
  # time; the configuration, which the build may write, after it. The stamp's own time is the
  # build's end.
  list_files . /var/lib/dpkg/status tools/player/node_modules/.installed-lock.json
  sources=$listing
  ninja -C build/release -j "$(nproc)"
  list_files "${configuration[@]}"
  printf '%s\n%s\0' "$listing" "$sources" > "$built.new"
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
