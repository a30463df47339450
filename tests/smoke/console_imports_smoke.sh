#!/usr/bin/env bash
# Usage: console_imports_smoke.sh OBJDUMP EXE...
# Fails when an executable's import table names USER32.dll.
set -uo pipefail
objdump=$1
shift
status=0
for exe in "$@"; do
  imports=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  if [ -z "$imports" ]; then
    echo "FAIL: no import table read from $exe"
    status=1
  elif grep -qi '^user32\.dll$' <<<"$imports"; then
    echo "FAIL: $(basename "$exe") imports USER32.dll"
    status=1
  else
    echo "ok: $(basename "$exe") imports" $imports
  fi
done
exit $status
