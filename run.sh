#!/usr/bin/env bash
# Installs what is missing, builds Release into build/ and starts the editor.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tarnwick
exec build/tarnwick "$@"
