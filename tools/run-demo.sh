#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it on its default demo: the local
# member web service on 127.0.0.1 and a simulated first-generation wristband plugged in.
# The demo keeps its data in build/demo-home (delete it for a fresh start). While it runs,
# build/bin/linkora-simdevice (attach, detach, list) works on the demo's devices.
#
# The program keeps running across devices (exit-on-detach=0): unplugging the band, or a
# scenario that pulls itself out, leaves it waiting for the next one. When the program ends
# by itself, the demo ends too and says why on the terminal.
#
# Ctrl-C (or SIGTERM/SIGHUP to this script) ends the demo in order: the program first, which
# then still has its display and shuts down normally, then the X server (when the demo
# started one) and the service; every simulated device of the demo's folder is unplugged,
# so the next run starts the same way. Arguments are passed on to the program.
#
# The build honours CMAKE_BUILD_PARALLEL_LEVEL (else one job per core) and configures
# build/ only once.
#
# For tests: LINKORA_DEMO_BIN names a folder with the built program and plug-ins (no install
# and no build then), LINKORA_DEMO_HOME the folder for the demo's data.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

say() { echo "run-demo: $*"; }

bin="${LINKORA_DEMO_BIN:-}"
if [ -z "$bin" ]; then
  say "checking the Debian packages the build needs (tools/install-deps.sh)"
  ./tools/install-deps.sh
  if [ -f build/CMakeCache.txt ]; then
    say "build/ is configured already: building what changed"
  else
    say "configuring build/ (cmake --preset default)"
    cmake --preset default
  fi
  jobs=()
  [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || jobs=(-j "$(nproc)")
  say "building the program, its plug-ins, linkora-simdevice and linkora-logdecrypt" \
      "(a first build takes several minutes)"
  cmake --build --preset default "${jobs[@]}" --target linkora linkora-simdevice linkora-logdecrypt \
    ZylPlugin DalritPlugin KestrowPlugin TorvanePlugin TorvaneSEPlugin
  bin="$root/build/bin"
fi
demo="${LINKORA_DEMO_HOME:-$root/build/demo-home}"

export XDG_DATA_HOME="$demo/data"
export XDG_CONFIG_HOME="$demo/config"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
data="$XDG_DATA_HOME/Vorn/VornNet Linkora"

# Held while the demo runs: linkora-simdevice of this build tree finds a running demo by it
# (and a second demo on the same folder stops here). Started processes do not inherit it.
exec 9> "$demo/demo.lock"
if ! flock -n 9; then
  say "a demo already runs on $demo" >&2
  exit 1
fi

# What the demo started, ended in the reverse order by stop_demo.
program="" xserver="" service="" attached=0
# How long the program gets for its shutdown before it is killed.
program_stop_seconds=20

stop_process() {  # pid seconds: SIGTERM, then SIGKILL when it has not ended in time
  local pid=$1 tenths=$(( $2 * 10 ))
  kill -TERM "$pid" 2>/dev/null || return 0
  while kill -0 "$pid" 2>/dev/null && [ "$tenths" -gt 0 ]; do
    sleep 0.1
    tenths=$(( tenths - 1 ))
  done
  if kill -0 "$pid" 2>/dev/null; then
    say "pid $pid did not end in $2 s: killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

stop_demo() {
  trap - INT TERM HUP EXIT
  [ -z "$program" ] || stop_process "$program" "$program_stop_seconds"
  [ -z "$xserver" ] || stop_process "$xserver" 5
  [ -z "$service" ] || stop_process "$service" 5
  # Devices plugged in by hand during the demo go too: the next run starts with one band.
  [ "$attached" -eq 0 ] || "$bin/linkora-simdevice" detach --all >/dev/null 2>&1 || true
}
trap 'stop_demo; exit 130' INT
trap 'stop_demo; exit 143' TERM
trap 'stop_demo; exit 129' HUP
trap stop_demo EXIT

# The service and the X server run in sessions of their own: the Ctrl-C of the terminal
# reaches only this script and the program, and stop_demo ends the others after it.
setsid python3 tools/memberservice/memberservice.py --print-ports \
  --state-dir "$demo/memberservice" --data-home "$XDG_DATA_HOME" \
  --known-bands plugins/scenarios \
  > "$demo/memberservice.out" 2>&1 9>&- &
service=$!
for _ in $(seq 100); do
  grep -q '"https"' "$demo/memberservice.out" 2>/dev/null && break
  sleep 0.1
done
echo "local member web service: $(head -1 "$demo/memberservice.out")"

# Devices left plugged in by a demo that could not clean up (killed outright) are unplugged
# first: every run starts from the same plug-in.
attached=1
"$bin/linkora-simdevice" detach --all >/dev/null 2>&1 || true
"$bin/linkora-simdevice" attach torvane-healthy

# The command that reaches this demo from another terminal: the plain one when the tool
# finds the demo by itself (its build tree's demo-home), else one that names the folder.
simdevice="$bin/linkora-simdevice"
[ "$bin" != "$root/build/bin" ] || simdevice="build/bin/linkora-simdevice"
if [ "$(cd "$bin/.." && pwd)/demo-home" != "$demo" ]; then
  simdevice="XDG_DATA_HOME='$XDG_DATA_HOME' $simdevice"
fi
echo "plug in another simulated device from a second terminal: $simdevice attach <scenario>"
echo "  ($simdevice scenarios | list | detach <name>)"

if [ -z "${DISPLAY:-}" ]; then
  # A private X server on a display number it picks itself, with its own access cookie.
  auth="$demo/Xauthority" numberfile="$demo/xvfb.display"
  : > "$auth"
  rm -f "$numberfile"
  cookie=$(mcookie)
  xauth -q -f "$auth" add :0 . "$cookie"
  exec 3> "$numberfile"
  setsid Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 -auth "$auth" \
    > "$demo/xvfb.out" 2>&1 9>&- &
  xserver=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$numberfile" ] && break
    kill -0 "$xserver" 2>/dev/null || break
    sleep 0.1
  done
  number=$(head -1 "$numberfile" 2>/dev/null || true)
  if [ -z "$number" ]; then
    say "Xvfb did not start (see $demo/xvfb.out)" >&2
    exit 1
  fi
  xauth -q -f "$auth" add ":$number" . "$cookie"
  export DISPLAY=":$number" XAUTHORITY="$auth"
  echo "no DISPLAY: running on a private Xvfb at $DISPLAY (a picture of it:" \
    "DISPLAY=$DISPLAY XAUTHORITY=$auth xwd -root -silent -out demo.xwd)"
fi

# In the background, so that a signal to this script runs its trap at once instead of
# after the program has ended.
"$bin/linkora" --server=local --exit-on-detach=0 "$@" 9>&- &
program=$!
status=0
wait "$program" || status=$?
program=""
# Only a program that ended by itself comes here (a signal to the demo runs its trap).
say "the program ended by itself (exit code $status); the end of its log, $data/linkora.log:" >&2
tail -n 8 "$data/linkora.log" >&2 2>/dev/null || true
exit "$status"
