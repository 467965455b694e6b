#!/usr/bin/env bash
# Runs the fuzz targets of tests/fuzz (libFuzzer, clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) for as long as wanted. Builds the "fuzz" preset first
# (build-fuzz/).
#
#   tools/fuzz.sh [options] [target|all] [seconds]      default: all, 60 seconds each
#     -j N       run N targets at the same time (default 1; each is one process)
#     --merge    afterwards, add the new inputs that reach new code, minimised, to the
#                corpus in the repository (tests/fuzz/corpus/<target>/)
#     --list     print the target names and stop
#
# Each target starts from its corpus in the repository (read only) and from its scratch
# corpus build-fuzz/corpus/<target>/, where the inputs it finds interesting are kept from
# run to run. An input that fails is kept in build-fuzz/findings/<target>/, and the script
# prints how to replay it; the run then fails. The output of each target is in
# build-fuzz/fuzz-logs/<target>.log; the last lines give its figures.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=1
merge=0
list=0
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    --merge) merge=1; shift ;;
    --list) list=1; shift ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    *) args+=("$1"); shift ;;
  esac
done
which="${args[0]:-all}"
seconds="${args[1]:-60}"

mapfile -t all < <(sed -n 's/^linkora_fuzz_target(\([A-Za-z0-9_]*\).*/\1/p' tests/fuzz/CMakeLists.txt)
if [ $list -eq 1 ]; then
  printf '%s\n' "${all[@]}"
  exit 0
fi
if [ "$which" = all ]; then
  targets=("${all[@]}")
elif [[ " ${all[*]} " == *" $which "* ]]; then
  targets=("$which")
else
  echo "no fuzz target '$which'; there are: ${all[*]}" >&2
  exit 2
fi

if ! command -v clang++ >/dev/null; then
  echo "the fuzz targets need clang (tools/install-deps.sh installs it)" >&2
  exit 2
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

bin=build-fuzz/bin
mkdir -p build-fuzz/fuzz-logs
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# The libFuzzer dictionary of a target that reads XML: declarations, entities and deep nesting
# are out of reach of a short run that has to find their pieces byte by byte.
dictionary_of() {
  case "$1" in
    config_document|member_answers) echo "-dict=tests/fuzz/xml.dict" ;;
  esac
}

# One target: its exit status is that of libFuzzer (0 without a finding).
run_one() {
  local target=$1
  local scratch=build-fuzz/corpus/$target findings=build-fuzz/findings/$target
  local dictionary
  dictionary=$(dictionary_of "$target")
  mkdir -p "$scratch" "$findings"
  # -timeout: an input that takes this long counts as a hang (one such hang was found).
  "$bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 ${dictionary:+"$dictionary"} \
    -artifact_prefix="$findings/" "$scratch" "tests/fuzz/corpus/$target" \
    >"build-fuzz/fuzz-logs/$target.log" 2>&1
}

# Figures of a finished run from its log: runs, runs per second, coverage, corpus size.
summarise() {
  local log=build-fuzz/fuzz-logs/$1.log
  local execs rate last
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE '(cov|ft|corp): [^ ]+' | tr '\n' ' ' || true)
  printf '%-18s runs %-10s runs/s %-7s %s\n' "$1" "${execs:-?}" "${rate:-?}" "$last"
}

declare -A status
pids=()
names=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  echo "== fuzz_$target for ${seconds}s"
  run_one "$target" &
  pids+=($!)
  names+=("$target")
done
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then status[${names[$i]}]=0; else status[${names[$i]}]=1; fi
done

failed=0
echo
for target in "${targets[@]}"; do
  summarise "$target"
  if [ "${status[$target]}" -ne 0 ]; then
    failed=1
    echo "   FINDING: see build-fuzz/fuzz-logs/$target.log; the input is kept in build-fuzz/findings/$target/"
    for finding in $(ls -t build-fuzz/findings/"$target"/ 2>/dev/null | head -3); do
      echo "   replay: $bin/fuzz_$target build-fuzz/findings/$target/$finding"
      echo "      (or in any test tree: build/bin/fuzz_$target build-fuzz/findings/$target/$finding)"
    done
  fi
done

if [ $merge -eq 1 ] && [ $failed -eq 0 ]; then
  for target in "${targets[@]}"; do
    "$bin/fuzz_$target" -merge=1 "tests/fuzz/corpus/$target" "build-fuzz/corpus/$target" \
      >>"build-fuzz/fuzz-logs/$target.log" 2>&1
    echo "merged new inputs into tests/fuzz/corpus/$target"
  done
fi
exit $failed
