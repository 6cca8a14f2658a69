#!/usr/bin/env bash
# Builds and runs every test twice: with AddressSanitizer and UndefinedBehaviorSanitizer, then as
# the program ships (Release, static). Then builds the programs alone as users do, without
# GoogleTest, in a GCC and a clang Release build, and installs the GCC one into a scratch
# directory. The clang build uses Ninja where it is installed and builds the benchmarks where
# Google Benchmark is found; the others use make, the GCC one without the benchmarks. Every build
# treats a compiler warning as an error.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
strict=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
if ! command -v clang++ >/dev/null; then
  echo "test.sh: clang++ not found (Debian: apt-get install clang; .ci/run installs it)" >&2
  exit 1
fi

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVEK_SANITIZE=ON -DVEK_TESTS=ON \
  "${strict[@]}" >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan -j"$jobs" --output-on-failure

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVEK_STATIC=ON -DVEK_TESTS=ON \
  "${strict[@]}" >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

programs_only() {  # DIR COMPILER [CMAKE ARGUMENT...]
  cmake -S . -B "$1" -DCMAKE_CXX_COMPILER="$2" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "${@:3}" "${strict[@]}" >/dev/null
  cmake --build "$1" -j"$jobs"
}
programs_only build-gcc g++ -DVEK_BENCH=OFF
# A build directory keeps its generator, hence a directory of its own for Ninja.
if command -v ninja >/dev/null; then
  programs_only build-clang-ninja clang++ -G Ninja
else
  programs_only build-clang clang++
fi
rm -rf build-gcc/staged
DESTDIR="$PWD/build-gcc/staged" cmake --install build-gcc --prefix /usr --strip >/dev/null
build-gcc/staged/usr/bin/vek --version >/dev/null
echo "test.sh: all tests passed; the GCC and clang Release builds are warning-free"
