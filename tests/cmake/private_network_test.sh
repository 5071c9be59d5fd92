#!/usr/bin/env bash
# private_network_test.sh LAUNCHER: a program the test launcher runs binds a port that a program
# outside holds, and a program still running at its watchdog gets every thread's stack printed.
set -euo pipefail
launcher=$1
if ! "$launcher" --probe; then
  echo "no private network namespaces here"
  exit 77
fi

bind_and_hold='import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen()
print(s.getsockname()[1], flush=True)
time.sleep(float(sys.argv[2]))'
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
python3 -c "$bind_and_hold" 0 30 >"$work/port" &
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
"$launcher" python3 -c "$bind_and_hold" "$port" 0 >/dev/null
echo "port $port, held outside, was free in the private network"

# The sleep outlasts the watchdog by long enough for gdb to attach on a busy machine.
"$launcher" --timeout 4 sleep 10 2>"$work/stacks"
grep -q "sleep still running after 3 s; every thread's stack:" "$work/stacks"
grep -q "^Thread 1 " "$work/stacks"
echo "the watchdog printed the stacks"
