#!/usr/bin/env bash
# Runs one Windows executable under the project's Wine prefix (used as CTest's
# cross-compiling emulator). Exit status is the program's.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine-env.sh"
orvex_wine_prefix
exec "$(orvex_wine_bin)" "$@"
