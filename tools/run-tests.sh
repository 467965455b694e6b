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
# the number of processors). With CI set, warnings fail the build. Each step's time is
# printed as it ends and all of them at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1

./tools/install-deps.sh

presets=(default)
[ $quick -eq 1 ] || presets+=(asan tsan)

configure=()
if [ -n "${CI:-}" ]; then
  configure+=(-DLINKORA_WARNINGS_AS_ERRORS=ON)
  # CI's trees are thrown away after the run: line tables (for the stack traces of a
  # failure) instead of full debug information make the optimised build's compiles and
  # links faster. The sanitizer trees use line tables anyway.
  configure+=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
fi

cpus=$(nproc)
# Each step's wall time, printed as it ends and again together at the end.
timings=()
step() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  timings+=("$(printf '%-16s %5d s' "$name" $((SECONDS - start)))")
  echo "-- $name: $((SECONDS - start)) s"
}
for preset in "${presets[@]}"; do
  echo "== $preset"
  step "$preset configure" cmake --preset "$preset" "${configure[@]}" >/dev/null
  step "$preset build" cmake --build --preset "$preset" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$cpus}"
  step "$preset tests" ctest --preset "$preset" -j "${CTEST_PARALLEL_LEVEL:-$cpus}"
done

# The fuzz targets, briefly: new inputs go to build-fuzz/corpus/, never into the repository.
if [ $quick -eq 0 ] && command -v clang++ >/dev/null; then
  echo "== fuzz"
  step "fuzz" ./tools/fuzz.sh -j "${CTEST_PARALLEL_LEVEL:-$cpus}" all "${LINKORA_FUZZ_SECONDS:-5}"
fi
echo "== times"
printf '%s\n' "${timings[@]}"
