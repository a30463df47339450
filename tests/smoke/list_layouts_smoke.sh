#!/usr/bin/env bash
# The checksum tools' list layouts against the real `sha256sum`: lists it
# writes (GNU text and binary mode with the "./" of `find`, and BSD tags) over
# a tree with blanks, non-ASCII letters and nested folders, one file changed
# and one missing, give `orvex verify` the same verdict per file as
# `sha256sum -c`; lists `orvex make --format sha256sum|bsd` writes pass
# `sha256sum -c --strict`. Under Wine (the Windows build) the GNU-layout list
# alone is verified, end to end.
# Usage: list_layouts_smoke.sh ORVEX [EMULATOR]
set -euo pipefail
orvex=$1
emulator=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

# Windows programs see the Linux root as drive Z:.
to_arg() { if [ -n "$emulator" ]; then echo "Z:$1"; else echo "$1"; fi; }
run() { if [ -n "$emulator" ]; then "$emulator" "$orvex" "$@"; else "$orvex" "$@"; fi; }
fail() { echo "FAIL: $*" >&2; exit 1; }

tree=$work/tree
mkdir -p "$tree/sub" "$tree/deep/er/est" "$tree/データ" "$work/lists"
printf 'one' > "$tree/a b.txt"
printf 'two' > "$tree/sub/é ü.txt"
printf 'three' > "$tree/deep/er/est/f.bin"
printf 'four' > "$tree/データ/g.txt"
printf 'five' > "$tree/e=f.txt"
printf 'six' > "$tree/changed.txt"
printf 'seven' > "$tree/missing.txt"

# Lists written by orvex before the damage must pass sha256sum -c as they are.
if [ -z "$emulator" ]; then
  for format in sha256sum bsd; do
    run make "$tree" --recursive --format "$format" -o "$work/lists/made.$format" > /dev/null ||
      fail "orvex make --format $format"
    ! grep -q $'\r' "$work/lists/made.$format" || fail "CR in the $format list"
    (cd "$tree" && sha256sum -c --strict --quiet "$work/lists/made.$format") ||
      fail "sha256sum -c rejects the list of orvex make --format $format"
  done
fi

(cd "$tree" && find . -type f -exec sha256sum {} + | sort > "$work/lists/text.sha256")
(cd "$tree" && find . -type f -exec sha256sum -b {} + | sort > "$work/lists/binary.sha256")
(cd "$tree" && find . -type f -exec sha256sum --tag {} + | sort > "$work/lists/tags.sha256")
grep -q '^[0-9a-f]\{64\}  \./' "$work/lists/text.sha256" || fail "no ./ prefix in the GNU list"
grep -q '^[0-9a-f]\{64\} \*\./' "$work/lists/binary.sha256" || fail "no binary marker in the GNU list"
printf 'changed' > "$tree/changed.txt"
rm "$tree/missing.txt"

# "name verdict" lines, names without "./" and with "/" separators, sorted.
sha256sum_verdicts() {
  (cd "$tree" && sha256sum -c "$1" 2> /dev/null || true) | sed -E \
    -e 's/: OK$/\tok/' -e 's/: FAILED open or read$/\tmissing/' -e 's/: FAILED$/\tbroken/' -e 's|^\./||' | sort
}
orvex_verdicts() {
  local code=0
  run verify "$(to_arg "$1")" --base "$(to_arg "$tree")" > "$work/out.txt" 2> "$work/err.txt" || code=$?
  [ "$code" -eq 1 ] || fail "orvex verify $(basename "$1"): exit $code, expected 1: $(cat "$work/err.txt")"
  # Standard error holds only the closing sentence: no warning about a line.
  ! grep -q '^orvex verify:' "$work/err.txt" || fail "orvex verify $(basename "$1") warned: $(cat "$work/err.txt")"
  sed -n -E -e 's/^match : (.*)$/\1\tok/p' -e 's/^\[BROKEN\] +(.*)$/\1\tbroken/p' \
    -e 's/^\[NOT FOUND\] (.*)$/\1\tmissing/p' "$work/out.txt" | tr -d '\r' | tr '\\' '/' | sort
}

lists=(text.sha256)
[ -n "$emulator" ] || lists+=(binary.sha256 tags.sha256)
for list in "${lists[@]}"; do
  expected=$(sha256sum_verdicts "$work/lists/$list")
  [ "$(echo "$expected" | wc -l)" -eq 7 ] || fail "sha256sum -c gave no verdict per file: $expected"
  grep -q $'^changed.txt\tbroken$' <<< "$expected" || fail "sha256sum -c did not find the change"
  actual=$(orvex_verdicts "$work/lists/$list")
  [ "$actual" = "$expected" ] || { diff <(echo "$expected") <(echo "$actual") >&2; fail "verdicts differ for $list"; }
done
echo "list layouts: same verdicts as sha256sum -c for ${lists[*]}"
