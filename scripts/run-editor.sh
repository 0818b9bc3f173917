#!/usr/bin/env bash
# Builds and starts the editor. Its settings file, tarvo.ini, lies in the folder
# it starts in: the current folder when it has one, otherwise the demonstration
# folder ./morvane-demo, which gets a sample map on first use.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
"$source_dir/scripts/install-deps.sh"

cmake -S "$source_dir" -B "$source_dir/build/release" -DCMAKE_BUILD_TYPE=Release \
  -DMORVANE_BUILD_TESTS=OFF
cmake --build "$source_dir/build/release" -j "$(nproc)"

if [ ! -f tarvo.ini ]; then
  mkdir -p morvane-demo
  cd morvane-demo
  [ -f tarvo.ini ] || "$source_dir/build/release/src/cli/morvane-cli" sample .
fi
exec "$source_dir/build/release/src/app/morvane" "$@"
