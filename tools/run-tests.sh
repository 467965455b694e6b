#!/usr/bin/env bash
# Installs what is needed, builds the program and runs the whole test suite: the normal
# build first, then the suites whose code runs threads again under AddressSanitizer (with
# leak checks) and ThreadSanitizer.
#   tools/run-tests.sh            everything
#   tools/run-tests.sh --quick    the normal build only
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1

./tools/install-deps.sh

jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

[ $quick -eq 1 ] && exit 0

# Test executables whose code runs threads; each sanitizer build builds and runs only these
# (and the simulated plug-ins they load).
threaded=(linkora_core_tests linkora_program_tests vornattributes_tests devices_boundary_tests simulator_tests linkora_web_tests
  linkora_webmanager_tests linkora_config_tests linkora_locale_tests)
plugins=(ZylPlugin DalritPlugin KestrowPlugin TorvanePlugin TorvaneSEPlugin)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$(pwd)/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
for preset in asan tsan; do
  cmake --preset "$preset" >/dev/null
  available=$(cmake --build --preset "$preset" --target help)
  targets=()
  for t in "${threaded[@]}" "${plugins[@]}"; do
    grep -q "^$t:" <<<"$available" && targets+=("$t")
  done
  cmake --build --preset "$preset" -j "$jobs" --target "${targets[@]}"
  for t in "${threaded[@]}"; do
    [ -x "build-$preset/bin/$t" ] || continue
    echo "== $t under $preset"
    "build-$preset/bin/$t" --gtest_brief=1
  done
done
echo "all test suites passed"
