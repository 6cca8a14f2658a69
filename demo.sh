#!/usr/bin/env bash
# Builds VEK, writes the example scenery and library object, and runs examples/DEMO.DAT on them.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target vek vek-example
mkdir -p build/demo
build/examples/vek-example build/demo
cp examples/DEMO.DAT build/demo/DEMO.DAT
cd build/demo
status=0
../vek DEMO || status=$?
echo
echo "Report file:   build/demo/DEMO.RPT"
echo "Created file:  build/demo/DEMO.SCN (source: build/demo/EXAMPLE.SCN)"
exit "$status"
