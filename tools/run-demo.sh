#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it on its default demo: the local
# member web service on 127.0.0.1 and a simulated first-generation wristband plugged in.
# The demo keeps its data in build/demo-home (delete it for a fresh start).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

./tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target linkora linkora-simdevice \
  ZylPlugin DalritPlugin KestrowPlugin TorvanePlugin TorvaneSEPlugin

export XDG_DATA_HOME="$root/build/demo-home/data"
export XDG_CONFIG_HOME="$root/build/demo-home/config"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"

python3 tools/memberservice/memberservice.py --print-ports \
  --state-dir "$root/build/demo-home/memberservice" --data-home "$XDG_DATA_HOME" \
  > "$root/build/demo-home/memberservice.out" 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q '"https"' "$root/build/demo-home/memberservice.out" 2>/dev/null && break
  sleep 0.1
done
echo "local member web service: $(head -1 "$root/build/demo-home/memberservice.out")"

build/bin/linkora-simdevice attach torvane-healthy
echo "simulated wristband attached (build/bin/linkora-simdevice list | detach torvane-healthy)"

display_cmd=()
if [ -z "${DISPLAY:-}" ]; then
  echo "no DISPLAY: running under xvfb-run"
  display_cmd=(xvfb-run -a)
fi
"${display_cmd[@]}" build/bin/linkora --server=local "$@"
