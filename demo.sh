#!/usr/bin/env bash
# Builds VEK, writes the example scenery and library object, checks examples/DEMO.DAT and runs it
# on them.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target vek vek-example
mkdir -p build/demo
build/examples/vek-example build/demo
cp examples/DEMO.DAT build/demo/DEMO.DAT
cd build/demo
# The command file is checked first; the check opens nothing else and reports nothing here.
../vek --check DEMO
status=0
../vek DEMO || status=$?
echo
echo "Report file:   build/demo/DEMO.RPT"
echo "Created file:  build/demo/DEMO.SCN (source: build/demo/EXAMPLE.SCN)"
# What the run changed, as a picture: the created file drawn over its source.
if [ -f DEMO.SCN ]; then
  cmake --build .. -j"$(nproc)" --target vek-map >/dev/null
  ../vek-map --compare EXAMPLE.SCN DEMO.SCN DEMO-compare.svg >/dev/null
  echo "Changes map:   build/demo/DEMO-compare.svg (open it in a browser)"
fi
exit "$status"
