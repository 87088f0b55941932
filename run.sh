#!/usr/bin/env bash
# Installs what is missing, builds Release into build/ and starts the editor.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
(
  cd "$root"
  scripts/setup.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target tarnwick
)
# Started in the caller's folder, so a file named relative to it is found.
exec "$root/build/tarnwick" "$@"
