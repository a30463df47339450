#!/usr/bin/env bash
# Runs the built `orvex` executable (natively, or under Wine for the Windows
# build) on a real folder with non-ASCII names, and checks its exact output,
# its exit codes and that nothing but UTF-8 with LF line ends comes out;
# repairs a copy of it from a source folder; then makes a list of the same
# folder and verifies it.
# Usage: orvex_cli_smoke.sh ORVEX [EMULATOR]
set -euo pipefail
orvex=$1
emulator=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Windows programs see the Linux root as drive Z:.
to_arg() { if [ -n "$emulator" ]; then echo "Z:$1"; else echo "$1"; fi; }
run() { if [ -n "$emulator" ]; then "$emulator" "$orvex" "$@"; else "$orvex" "$@"; fi; }
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/game/データ"
printf 'abc' > "$work/game/データ/ok.bin"
printf 'abd' > "$work/game/broken.bin"
abc=ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad
abd=a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9
printf '\xEF\xBB\xBF// ReadSize=0\r\nデータ/ok.bin=%s\r\nbroken.bin=%s\r\nmissing.bin=%s\r\n' \
  "${abc^^}" "$abc" "$abc" > "$work/game/list.txt"

set +e
run verify "$(to_arg "$work/game/list.txt")" > "$work/out.txt" 2> "$work/err.txt"
code=$?
set -e
expected="match : データ\\ok.bin
[BROKEN]    broken.bin
  Detected a broken file.
  Expected: $abc
  Actual:   $abd
[NOT FOUND] missing.bin
  File not found.

[Result] OK: 1  /  Broken: 1  /  Not Found: 1  /  Total: 3"
[ "$code" -eq 1 ] || fail "mixed list: exit $code, expected 1"
[ "$(cat "$work/out.txt")" = "$expected" ] || { diff <(echo "$expected") "$work/out.txt" >&2; fail "mixed list output"; }
! grep -q $'\r' "$work/out.txt" || fail "CR in output"
[ "$(cat "$work/err.txt")" = '1 file is broken and 1 is missing: run `orvex repair` with a source to put them back.' ] ||
  fail "verdict on standard error: $(cat "$work/err.txt")"

printf 'データ/ok.bin=%s\n' "$abc" > "$work/game/good.txt"
run verify "$(to_arg "$work/game/good.txt")" > /dev/null 2>&1 || fail "all-OK list did not exit 0"

set +e
run verify "$(to_arg "$work/game/none.txt")" > "$work/out.txt" 2> "$work/err.txt"
code=$?
set -e
[ "$code" -eq 2 ] || fail "missing list: exit $code, expected 2"
grep -q "^orvex verify: the list '.*none.txt' cannot be read: [A-Z].*[a-z]\$" "$work/err.txt" || fail "missing list message"

# The same list on two threads and with a JSON report on standard output.
run verify "$(to_arg "$work/game/list.txt")" --jobs 2 > "$work/out2.txt" 2>/dev/null || true
run verify "$(to_arg "$work/game/list.txt")" --jobs 1 > "$work/out1.txt" 2>/dev/null || true
cmp -s "$work/out1.txt" "$work/out2.txt" || fail "output differs with --jobs 2"
run verify "$(to_arg "$work/game/list.txt")" --json - > "$work/report.json" 2>/dev/null || true
python3 -c '
import json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
assert [f["status"] for f in report["files"]] == ["ok", "broken", "missing"], report
' "$work/report.json" || fail "JSON report"

# repair a copy of the folder from a source folder: the broken and the missing
# file put back, nothing else left in the folder.
cp -r "$work/game" "$work/copy"
mkdir -p "$work/source"
printf 'abc' > "$work/source/broken.bin"
printf 'abc' > "$work/source/missing.bin"
run repair "$(to_arg "$work/copy/list.txt")" --from "$(to_arg "$work/source")" > "$work/out.txt" 2> "$work/err.txt" ||
  fail "repair: $(cat "$work/err.txt")"
expected="[REPAIRED]  broken.bin
[REPAIRED]  missing.bin

[Repair] 2 repaired, 0 not repaired
[Result] OK: 3  /  Broken: 0  /  Not Found: 0  /  Total: 3"
[ "$(cat "$work/out.txt")" = "$expected" ] || { diff <(echo "$expected") "$work/out.txt" >&2; fail "repair output"; }
[ "$(cat "$work/err.txt")" = "All 3 files are intact now: 2 were put back." ] || fail "repair verdict: $(cat "$work/err.txt")"
[ "$(cd "$work/copy" && find . -type f | sort | tr '\n' ' ')" = "./broken.bin ./good.txt ./list.txt ./missing.bin ./データ/ok.bin " ] ||
  fail "repaired folder: $(cd "$work/copy" && find . | sort)"

# make, then verify what it listed: every file OK.
rm "$work/game/list.txt" "$work/game/good.txt"
run make "$(to_arg "$work/game")" --recursive > "$work/out.txt" 2> "$work/err.txt" || fail "make: $(cat "$work/err.txt")"
[ "$(cat "$work/out.txt")" = "2 files listed in $(to_arg "$work/game")\Orvex_filelist.qpk" ] ||
  fail "make output: $(cat "$work/out.txt")"
printf '\xEF\xBB\xBFbroken.bin=%s\r\nデータ\\ok.bin=%s\r\n' "$abd" "$abc" > "$work/expected.qpk"
cmp -s "$work/game/Orvex_filelist.qpk" "$work/expected.qpk" || fail "made list: $(od -c "$work/game/Orvex_filelist.qpk")"
run verify "$(to_arg "$work/game/Orvex_filelist.qpk")" > "$work/out.txt" 2>&1 || fail "made list did not verify"
grep -q '^\[Result\] OK: 2  /  Broken: 0  /  Not Found: 0  /  Total: 2$' "$work/out.txt" || fail "made list result"

# Patterns reach the program as typed, never expanded against the current
# folder (which holds another .log file); the program's own files at the top
# are left out, of the list and of the extra files.
printf 'x' > "$work/game/Orvex.dat"
printf 'l' > "$work/game/run.log"
printf 'o' > "$work/other.log"
(cd "$work" && run make "$(to_arg "$work/game")" --recursive --exclude '*.log' -o "$(to_arg "$work/made.lst")") \
  > "$work/out.txt" 2> "$work/err.txt" || fail "make --exclude: $(cat "$work/err.txt")"
[ "$(cat "$work/out.txt")" = "2 files listed in $(to_arg "$work/made.lst"), 3 left out" ] ||
  fail "make --exclude output: $(cat "$work/out.txt")"
(cd "$work" && run verify "$(to_arg "$work/made.lst")" --base "$(to_arg "$work/game")" --strict --exclude '*.log') \
  > "$work/out.txt" 2> "$work/err.txt" || fail "verify --strict --exclude: $(cat "$work/out.txt" "$work/err.txt")"
[ "$(tail -n 1 "$work/out.txt")" = "[Extra] 0 files not in the list, 3 left out" ] ||
  fail "verify --strict --exclude output: $(cat "$work/out.txt")"

run --version | grep -q '^orvex ' || fail "--version"
echo "orvex smoke test passed"
