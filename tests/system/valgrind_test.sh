#!/usr/bin/env bash
# The whole run on the example input under valgrind's memcheck: no invalid
# read or write, no jump on an uninitialised value, no leaked block. Skipped
# for sanitizer builds (valgrind cannot run them) and without valgrind.
set -euo pipefail
if ! command -v valgrind > /dev/null; then
  echo "valgrind is not installed; skipped"
  exit 0
fi
if ldd "$WOSNET_BIN" | grep 'libasan\|libubsan\|libtsan' > /dev/null; then
  echo "a sanitizer build; skipped"
  exit 0
fi
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$WOSNET_SOURCE_DIR/examples/data.txt" "$folder/"
cd "$folder"
printf '\r\r\rY' | valgrind -q --error-exitcode=1 --leak-check=full \
  --suppressions="$WOSNET_SOURCE_DIR/tests/system/valgrind.supp" \
  --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
  "$WOSNET_BIN" > screen.txt
test -s cosine.dat
echo "valgrind: no errors"
