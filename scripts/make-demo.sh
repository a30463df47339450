#!/usr/bin/env bash
# Lays out a demo folder like an installed game: data files (one large), and a
# hashed list whose entries come out OK, Broken and Not Found.
# Usage: make-demo.sh DIR
set -euo pipefail
demo=$1
rm -rf "$demo"
mkdir -p "$demo/data/maps" "$demo/data/sound" "$demo/movies"

printf 'Orvex demo game\r\n' > "$demo/readme.txt"
head -c 200000 /dev/urandom > "$demo/data/maps/level1.map"
head -c 150000 /dev/urandom > "$demo/data/maps/level2.map"
head -c 50000 /dev/urandom > "$demo/data/sound/theme.ogg"
: > "$demo/data/empty.cfg"
# The large one: 512 MiB, so the live progress has something to show.
head -c $((512 * 1024 * 1024)) /dev/zero | tr '\0' 'x' > "$demo/movies/intro.bik"

digest() { sha256sum "$1" | cut -d' ' -f1; }
{
  printf '// Orvex demo list\r\n'
  for f in readme.txt data/maps/level1.map data/maps/level2.map data/sound/theme.ogg data/empty.cfg movies/intro.bik; do
    printf '%s=%s\r\n' "$f" "$(digest "$demo/$f")"
  done
  printf 'data/sound/voice.ogg=%s\r\n' "$(printf 'gone' | sha256sum | cut -d' ' -f1)"
} > "$demo/Orvex_filelist.qpk"

# Damage one file after listing it.
printf 'patched' | dd of="$demo/data/maps/level2.map" bs=1 seek=1000 conv=notrunc status=none
