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
# ninja goes by modification times, and a copy that keeps a file's old time (cp -p, tar x,
# rsync -a) leaves one older than what the build made from it. A file's change time (ctime),
# which no tool sets back, shows every such change; a source that is a symbolic link counts by
# the link and by what it names (a linked folder by every file below it).
program=build/release/shell/velumo
built=build/release/.built
changes=()
find_changes() {
  local entry since named
  while IFS= read -r -d '' entry; do
    case "$entry" in
      l*)
        # A link made or changed since counts with everything it names.
        since=(-cnewer "$built")
        if [ -n "$(find "${entry#l}" -maxdepth 0 -cnewer "$built")" ]; then since=(); fi
        while IFS= read -r -d '' named; do changes+=("$named"); done \
          < <(find -L "${entry#l}" "${since[@]}" -print0 2>/dev/null)
        ;;
      *) changes+=("${entry#c}") ;;
    esac
  done < <(find . \( -path ./build -o -path ./.git -o -name node_modules \) -prune -o \
    \( -type l -printf 'l%p\0' \) -o \( -cnewer "$built" -printf 'c%p\0' \))
}
if [ -f "$built" ]; then find_changes; fi
stale() {
  [ ! -x "$program" ] || [ ! -f "$built" ] || [ build/release/build.ninja -nt "$built" ] ||
    [ build/release/CMakeCache.txt -nt "$built" ] || [ /var/lib/dpkg/status -nt "$built" ] ||
    [ tools/player/node_modules/.installed-lock.json -nt "$built" ] || ((${#changes[@]}))
}
if stale; then
  # A changed file whose time is still older than the last build gets the present time, so that
  # ninja, which then decides what is out of date, sees it (through a link, the file it names).
  for f in "${changes[@]}"; do
    if [ -f "$f" ] && [ ! "$f" -nt "$built" ]; then touch -c -m -- "$f"; fi
  done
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
