#!/usr/bin/env bash
# Installs what is needed, builds the program and runs the whole test suite with the CMake
# presets (CMakePresets.json): the normal build first, then the suites whose code runs
# threads (label "threaded") again under AddressSanitizer with UndefinedBehaviorSanitizer
# (and leak checks) and under ThreadSanitizer, each in its own build tree that builds only
# those suites (the asan tree also replays the fuzz targets' corpora, label "fuzz"). Last,
# where clang is installed, each fuzz target runs for a few seconds (tools/fuzz.sh, preset
# "fuzz"); a finding fails the run. Stops at the first preset whose tests fail.
#   tools/run-tests.sh            everything
#   tools/run-tests.sh --quick    the normal build only
# A single preset by hand, as this script runs it:
#   cmake --preset asan && cmake --build --preset asan && ctest --preset asan [-L web]
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL limit the parallel jobs (default:
# the number of processors). With CI set, warnings fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1

./tools/install-deps.sh

presets=(default)
[ $quick -eq 1 ] || presets+=(asan tsan)

configure=()
[ -n "${CI:-}" ] && configure+=(-DLINKORA_WARNINGS_AS_ERRORS=ON)

cpus=$(nproc)
for preset in "${presets[@]}"; do
  echo "== $preset"
  cmake --preset "$preset" "${configure[@]}" >/dev/null
  cmake --build --preset "$preset" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$cpus}"
  ctest --preset "$preset" -j "${CTEST_PARALLEL_LEVEL:-$cpus}"
done

# The fuzz targets, briefly: new inputs go to build-fuzz/corpus/, never into the repository.
if [ $quick -eq 0 ] && command -v clang++ >/dev/null; then
  echo "== fuzz"
  ./tools/fuzz.sh -j "${CTEST_PARALLEL_LEVEL:-$cpus}" all "${LINKORA_FUZZ_SECONDS:-5}"
fi
