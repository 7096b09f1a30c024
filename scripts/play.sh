#!/usr/bin/env bash
# Plays the door at this terminal in LOCAL mode.
set -euo pipefail
echo "The game itself is not built yet: only the door layer exists so far." >&2
exit 1
