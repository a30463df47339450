#!/usr/bin/env bash
# The checksum tools' list layouts against the real `sha256sum`: lists it
# writes (GNU text and binary mode with the "./" of `find`, and BSD tags) over
# a tree with blanks, non-ASCII letters and nested folders, one file changed
# and one missing, give `orvex verify` the same verdict per file as
# `sha256sum -c`; lists `orvex make --format sha256sum|bsd` writes pass
# `sha256sum -c --strict`. Lines other tools write that `sha256sum -c` reads
# (one blank, leading blanks, a tab, OpenSSL's "SHA256(name)= ") and a name
# that is not UTF-8 give the same verdicts too; a zero byte hides no line.
# Under Wine (the Windows build) the GNU-layout list alone is verified, end to
# end.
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

# A name in Latin-1, as a Linux tree may hold (Windows names are UTF-16).
[ -n "$emulator" ] || printf 'eight' > "$tree/caf"$'\xe9'".txt"
(cd "$tree" && find . -type f -exec sha256sum {} + | sort > "$work/lists/text.sha256")
(cd "$tree" && find . -type f -exec sha256sum -b {} + | sort > "$work/lists/binary.sha256")
(cd "$tree" && find . -type f -exec sha256sum --tag {} + | sort > "$work/lists/tags.sha256")
grep -q '^[0-9a-f]\{64\}  \./' "$work/lists/text.sha256" || fail "no ./ prefix in the GNU list"
sed -E 's/^([0-9a-f]{64})  /\1 /' "$work/lists/text.sha256" > "$work/lists/one-blank.sha256"
sed -E $'s/^([0-9a-f]{64})  /  \\1\t/' "$work/lists/text.sha256" > "$work/lists/indented.sha256"
sed -E 's/^SHA256 \((.*)\) = /SHA256(\1)= /' "$work/lists/tags.sha256" > "$work/lists/openssl.sha256"
grep -q '^[0-9a-f]\{64\} \*\./' "$work/lists/binary.sha256" || fail "no binary marker in the GNU list"
printf 'changed' > "$tree/changed.txt"
rm "$tree/missing.txt"

# "name verdict" lines, names without "./" and with "/" separators, sorted;
# the Latin-1 name as "caf?.txt" (orvex prints it as UTF-8 text).
one_name() { LC_ALL=C sed -E 's/^caf[^.]+\.txt/caf?.txt/'; }
sha256sum_verdicts() {
  (cd "$tree" && sha256sum -c "$1" 2> /dev/null || true) | sed -E \
    -e 's/: OK$/\tok/' -e 's/: FAILED open or read$/\tmissing/' -e 's/: FAILED$/\tbroken/' -e 's|^\./||' |
    one_name | sort
}
orvex_verdicts() {
  local code=0
  run verify "$(to_arg "$1")" --base "$(to_arg "$tree")" > "$work/out.txt" 2> "$work/err.txt" || code=$?
  [ "$code" -eq 1 ] || fail "orvex verify $(basename "$1"): exit $code, expected 1: $(cat "$work/err.txt")"
  # Standard error holds only the closing sentence: no warning about a line.
  ! grep -q '^orvex verify:' "$work/err.txt" || fail "orvex verify $(basename "$1") warned: $(cat "$work/err.txt")"
  sed -n -E -e 's/^match : (.*)$/\1\tok/p' -e 's/^\[BROKEN\] +(.*)$/\1\tbroken/p' \
    -e 's/^\[NOT FOUND\] (.*)$/\1\tmissing/p' "$work/out.txt" | tr -d '\r' | tr '\\' '/' | one_name | sort
}

lists=(text.sha256)
[ -n "$emulator" ] || lists+=(binary.sha256 tags.sha256 one-blank.sha256 indented.sha256 openssl.sha256)
files=7
[ -n "$emulator" ] || files=8
for list in "${lists[@]}"; do
  expected=$(sha256sum_verdicts "$work/lists/$list")
  [ "$(echo "$expected" | wc -l)" -eq "$files" ] || fail "sha256sum -c gave no verdict per file for $list: $expected"
  [ -n "$emulator" ] || grep -q $'^caf?.txt\tok$' <<< "$expected" || fail "sha256sum -c did not read the Latin-1 name"
  grep -q $'^changed.txt\tbroken$' <<< "$expected" || fail "sha256sum -c did not find the change"
  actual=$(orvex_verdicts "$work/lists/$list")
  [ "$actual" = "$expected" ] || { diff <(echo "$expected") <(echo "$actual") >&2; fail "verdicts differ for $list"; }
done

# A zero byte in a comment: sha256sum -c checks the broken file after it;
# orvex refuses the list, naming the line, instead of reading less of it.
{ printf '# note\0more\n'; grep 'changed.txt' "$work/lists/text.sha256"; } > "$work/lists/zero.sha256"
(cd "$tree" && ! sha256sum -c "$work/lists/zero.sha256" > /dev/null 2>&1) || fail "sha256sum -c passed the zero-byte list"
code=0
run verify "$(to_arg "$work/lists/zero.sha256")" --base "$(to_arg "$tree")" > "$work/out.txt" 2> "$work/err.txt" || code=$?
[ "$code" -eq 2 ] || fail "a zero byte in a comment: exit $code, expected 2"
grep -q 'list line 1: holds a zero byte' "$work/err.txt" || fail "a zero byte in a comment: $(cat "$work/err.txt")"
echo "list layouts: same verdicts as sha256sum -c for ${lists[*]}"
