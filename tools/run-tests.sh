#!/usr/bin/env bash
# Installs what is needed, builds the program and runs the whole test suite with the CMake
# presets (CMakePresets.json): the normal build first, then the suites whose code runs
# threads (label "threaded") again under AddressSanitizer with UndefinedBehaviorSanitizer
# (and leak checks) and under ThreadSanitizer, each in its own build tree that builds only
# those suites (the asan tree also replays the fuzz targets' corpora, label "fuzz"). Last,
# where clang is installed, each fuzz target runs for a few seconds (tools/fuzz.sh, preset
# "fuzz"); a finding fails the run. Stops at the first preset whose tests fail. The default
# tree's threaded test programs are built first; the rest of that tree is built in the
# background, at idle priority, while their tests run, and each later tree while the tests
# before it run. The tests labelled "alone" (timed clicks and starts) run last with that
# build stopped.
#   tools/run-tests.sh            everything
#   tools/run-tests.sh --quick    the normal build only
# A single preset by hand, as this script runs it:
#   cmake --preset asan && cmake --build --preset asan && ctest --preset asan [-L web]
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL limit the parallel jobs (default:
# the number of processors). With CI set, warnings fail the build. Each step's time is
# printed as it ends and all of them at the end, also when a failing step stops the run. Each ctest run stretches every test's time
# limit, and that test's deadlines alike, by the machine's load as the run starts, or by
# LINKORA_TEST_TIME_FACTOR if that is more (README.md): set it to stretch them further.
set -euo pipefail
script=$(readlink -f "$0")
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1

configure=()
if [ -n "${CI:-}" ]; then
  configure+=(-DLINKORA_WARNINGS_AS_ERRORS=ON)
  # CI's trees are thrown away after the run: line tables (for the stack traces of a
  # failure) instead of full debug information make the optimised build's compiles and
  # links faster. The sanitizer trees use line tables anyway.
  configure+=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
fi

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
test_jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# The later trees' builds, run by this script in the background (see below): each preset is
# configured and built in turn, and a file named after it in the given folder marks it built.
if [ "${1:-}" = "--build-beside" ]; then
  marks=$2
  shift 2
  # Idle priority for the processors and the disk, inherited by every compiler started: a
  # test that wants a processor takes it at once, and the build has what is left over.
  chrt --idle -p 0 $$ >/dev/null 2>&1 || renice -n 19 -p $$ >/dev/null
  ionice -c 3 -p $$ >/dev/null 2>&1 || true
  for preset in "$@"; do
    start=$SECONDS
    echo "== $preset build (beside the tests)"
    if [ "$preset" = fuzz ]; then
      cmake --preset fuzz >/dev/null
    elif [ "$preset" != default ]; then
      cmake --preset "$preset" "${configure[@]}" >/dev/null
    fi
    cmake --build --preset "$preset" -j "$jobs"
    echo "-- $preset build (beside the tests): $((SECONDS - start)) s"
    touch "$marks/$preset"
  done
  exit 0
fi

./tools/install-deps.sh

# What the background build does, in order: the rest of the default tree (its interface,
# the program and the tests that run them), then the other trees.
later=(default)
if [ $quick -eq 0 ]; then
  later+=(asan tsan)
  command -v clang++ >/dev/null && later+=(fuzz)
fi

# Each step's wall time, printed as it ends and again together at the end.
timings=()
remember() {
  timings+=("$(printf '%-34s %5d s' "$1" "$2")")
}
record() {
  remember "$1" "$2"
  echo "-- $1: $2 s"
}
step() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  record "$name" $((SECONDS - start))
  return $status
}
# A step whose own output is not wanted; its time still is.
quietly() {
  "$@" >/dev/null
}
# The walks' second tries of an input, which each walk prints with its reason (an input the
# program took and did nothing with fails the walk instead) and adds to this file: their count
# and kinds are printed once the walks have run, so that a run says how often an input had to
# be given again.
export LINKORA_SECOND_TRIES="$PWD/build/Testing/second-tries.log"
second_tries() {
  local lines
  lines=$(cat "$LINKORA_SECOND_TRIES" 2>/dev/null || true)
  if [ -z "$lines" ]; then
    echo "-- second tries of the walks: none"
    return 0
  fi
  echo "-- second tries of the walks: $(printf '%s\n' "$lines" | wc -l)"
  printf '%s\n' "$lines" | sort | uniq -c | sort -rn
}

# Most tests wait on devices, timers and the local web service: the default tree's tests left
# about two thirds of the processors idle. So what is built after the default tree's threaded
# test programs is built in the background, at idle priority, while tests run; each tree's
# build output is printed when its tests are about to start. The few tests that time clicks
# or starts (label "alone") run with that build stopped: beside eight idle-priority compiles
# a walk's timed menu click still chose the wrong item.
builder=""
marks=""
start_builder() {
  marks=$(mktemp -d)
  # A process group of its own, so that stopping it stops every compiler it started.
  set -m
  "$script" --build-beside "$marks" "${later[@]}" >"$marks/log" 2>&1 </dev/null &
  builder=$!
  set +m
}
# However the run ends (a failing step stops it): the background build goes, and the steps'
# times so far are printed.
finish() {
  if [ -n "$builder" ]; then
    # A stopped group takes the end signal only once it runs again.
    kill -- -"$builder" 2>/dev/null || true
    kill -CONT -- -"$builder" 2>/dev/null || true
    rm -rf "$marks"
  fi
  echo "== times"
  [ ${#timings[@]} -eq 0 ] || printf '%s\n' "${timings[@]}"
}
trap finish EXIT
# Stops and resumes every process of the background build.
pause_builder() { kill -STOP -- -"$builder" 2>/dev/null || true; }
resume_builder() { kill -CONT -- -"$builder" 2>/dev/null || true; }
# The background build's share of the machine: "idle" while tests run beside it, "normal" while
# the script only waits for it. Idle priority takes only what nothing else wants, so on a machine
# that other work keeps busy (a shared runner) an idle build would hardly move while we wait.
# Every process under the build is changed: ninja starts each compiler in a process group of
# its own, and one started before a change would keep the old policy to its end. Compilers
# started later inherit the policy from the build that starts them.
descendants() {
  local child
  for child in $(pgrep -P "$1" 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}
builder_priority() {
  local pid
  for pid in "$builder" $(descendants "$builder"); do
    if [ "$1" = idle ]; then
      chrt --idle -p 0 "$pid" 2>/dev/null || renice -n 19 -p "$pid" >/dev/null 2>&1 || true
      ionice -c 3 -p "$pid" 2>/dev/null || true
    else
      chrt --other -p 0 "$pid" 2>/dev/null || true
      ionice -c 2 -n 4 -p "$pid" 2>/dev/null || true
    fi
  done
}
# Waits until the background build of a preset is done, printing its output; fails with it.
# Nothing else runs meanwhile, so the build has the machine's ordinary share while it is
# waited for, and goes back to idle for the tests after it.
wait_for_build() {
  local preset=$1 start=$SECONDS
  builder_priority normal
  while [ ! -e "$marks/$preset" ] && kill -0 "$builder" 2>/dev/null; do
    sleep 1
  done
  builder_priority idle
  sed -n "/^== $preset build /,/^-- $preset build /p" "$marks/log"
  if [ ! -e "$marks/$preset" ]; then
    echo "the $preset build failed" >&2
    exit 1
  fi
  # (The builder printed this one itself.)
  remember "$preset build (beside the tests)" \
    "$(sed -n "s/^-- $preset build (beside the tests): \([0-9]*\) s$/\1/p" "$marks/log")"
  record "$preset build, waited for" $((SECONDS - start))
}

# The default tree in two parts: first what the threaded test programs need, whose tests
# then run while the rest of the tree (the interface and the program) is built beside them.
echo "== default"
step "default configure" quietly cmake --preset default "${configure[@]}"
mkdir -p build/Testing && : >"$LINKORA_SECOND_TRIES"
step "default build, threaded part" cmake --build --preset default-threaded -j "$jobs"
start_builder
step "default tests, threaded" ctest --preset default -L threaded -j "$test_jobs"
wait_for_build default
step "default tests, the rest" ctest --preset default -LE 'threaded|alone' -j "$test_jobs"
pause_builder
step "default tests, alone" ctest --preset default -L alone -j "$test_jobs"
second_tries
resume_builder

for preset in "${later[@]}"; do
  [ "$preset" = default ] || [ "$preset" = fuzz ] && continue
  echo "== $preset"
  wait_for_build "$preset"
  step "$preset tests" ctest --preset "$preset" -j "$test_jobs"
done

# The fuzz targets, briefly: new inputs go to build-fuzz/corpus/, never into the repository.
if [[ " ${later[*]} " == *" fuzz "* ]]; then
  echo "== fuzz"
  wait_for_build fuzz
  step "fuzz" ./tools/fuzz.sh -j "$test_jobs" all "${LINKORA_FUZZ_SECONDS:-5}"
fi
