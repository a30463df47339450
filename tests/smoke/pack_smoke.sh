#!/usr/bin/env bash
# Compressed packs made and read by the built programs, the way users run
# them (natively, or under Wine for the Windows build): qpk create --compress
# with and without encryption, qpk check and extract, and orvex repair from
# each pack. Given the native qpk as well (the Windows build's run), packs
# made by each build are checked by the other.
# Usage: pack_smoke.sh ORVEX QPK [EMULATOR [NATIVE_QPK]]
set -euo pipefail
orvex=$1
qpk=$2
emulator=${3:-}
native_qpk=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

to_arg() { if [ -n "$emulator" ]; then echo "Z:$1"; else echo "$1"; fi; }
run() { if [ -n "$emulator" ]; then "$emulator" "$@"; else "$@"; fi; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# A tree with a file that spans several of the reader's 1 MiB chunks.
mkdir -p "$work/game/data/sub"
head -c 3145733 /dev/urandom > "$work/game/data/big.bin"
printf 'compressible line %d\n' $(seq 1 50000) > "$work/game/data/sub/text.txt"
printf 'tiny' > "$work/game/readme.txt"
printf 's3cret\n' > "$work/pw.txt"
run "$orvex" make "$(to_arg "$work/game")" --recursive -o "$(to_arg "$work/list.txt")" >/dev/null ||
  fail "orvex make"

plain="$work/plain.qpk"
sealed="$work/sealed.qpk"
run "$qpk" create "$(to_arg "$plain")" --compress "$(to_arg "$work/game")" >/dev/null || fail "qpk create --compress"
run "$qpk" create "$(to_arg "$sealed")" --compress=9 --encrypt --encrypt-index --keystream --file-mac \
  --password-file "$(to_arg "$work/pw.txt")" "$(to_arg "$work/game")" >/dev/null || fail "qpk create --compress --encrypt"

check() {  # check PASSWORD-FILE COMMAND...
  local password=$1 out
  shift
  out=$("$@" --password-file "$password" 2>&1) || fail "check: $out"
  grep -q '^3 entries checked, 0 damaged$' <<<"$out" || fail "check output: $out"
}
check "$(to_arg "$work/pw.txt")" run "$qpk" check "$(to_arg "$plain")"
check "$(to_arg "$work/pw.txt")" run "$qpk" check "$(to_arg "$sealed")"

run "$qpk" extract "$(to_arg "$sealed")" "$(to_arg "$work/out")" --password-file "$(to_arg "$work/pw.txt")" \
  >/dev/null || fail "qpk extract"
diff -r "$work/game" "$work/out" >/dev/null || fail "extracted tree differs"

# Repair a damaged copy of the tree from each pack.
for source in "$plain" "$sealed"; do
  rm -rf "$work/copy" && cp -r "$work/game" "$work/copy" && cp "$work/list.txt" "$work/copy/list.txt"
  printf 'x' | dd of="$work/copy/data/big.bin" bs=1 seek=2000000 conv=notrunc status=none
  rm "$work/copy/data/sub/text.txt"
  out=$(run "$orvex" repair "$(to_arg "$work/copy/list.txt")" --from "$(to_arg "$source")" \
    --password-file "$(to_arg "$work/pw.txt")" 2>&1) || fail "repair from ${source##*/}: $out"
  grep -q '^\[Repair\] 2 repaired, 0 not repaired$' <<<"$out" || fail "repair from ${source##*/}: $out"
  cmp -s "$work/game/data/big.bin" "$work/copy/data/big.bin" || fail "big.bin not restored from ${source##*/}"
  cmp -s "$work/game/data/sub/text.txt" "$work/copy/data/sub/text.txt" || fail "text.txt not restored"
done

if [ -n "$native_qpk" ]; then
  # Made under Wine, read natively; made natively, read under Wine.
  check "$work/pw.txt" "$native_qpk" check "$plain"
  check "$work/pw.txt" "$native_qpk" check "$sealed"
  "$native_qpk" create "$work/native.qpk" --compress --encrypt --keystream --password-file "$work/pw.txt" \
    "$work/game" >/dev/null || fail "native qpk create"
  check "$(to_arg "$work/pw.txt")" run "$qpk" check "$(to_arg "$work/native.qpk")"
fi
echo "pack smoke: all checks passed"
