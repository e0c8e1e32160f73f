#!/usr/bin/env bash
# The screens in the user's guide are what the program shows: captures them
# again from real runs under tmux and compares them with docs/screens/*.txt
# and with the blocks in docs/user-guide.md. After a change to a screen, run
# tools/capture-screens to bring the guide up to date.
set -euo pipefail
if ! command -v tmux >/dev/null; then
  echo "SKIP: tmux is not installed"
  exit 0
fi
exec python3 "$WOSNET_SOURCE_DIR/tools/capture-screens" --check --bin "$WOSNET_BIN"
