#!/usr/bin/env bash
# Local demo on loopback. Part 1: the test node, vesk-client pointed at it and a local web server;
# a file is fetched through the tunnel and each side's log shown. Part 2: the app's own road
# (tests/fixtures/demo): sign-in against the fake service, profile and node list, connection with
# the real VPN manager and core, a fetch through it, disconnection with the proxy file restored.
# Part 3, when a display is present: the Tivolan window on the same kind of loopback set-up.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# One build tree serves all three parts; the window's part below finds it built.
export DEMO_BUILD_DIR=${DEMO_BUILD_DIR:-build-demo}
bash scripts/demo-build.sh

BIN="$DEMO_BUILD_DIR/bin"
CLIENT=$(ls "$BIN"/vesk-client* | head -n1)
WORK=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_for() {  # wait_for FILE PATTERN: until FILE has a line matching PATTERN (10 s at most)
  for _ in $(seq 100); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  echo "demo: timed out waiting for '$2' in $1" >&2; return 1
}

SID=$(openssl rand -hex 4)
KEY=$(openssl rand -hex 32)

# 1. the test node
"$BIN/vesk-test-node" --listen 127.0.0.1:0 --sid "$SID" --key "$KEY" --name demo.example.cn=127.0.0.1 >"$WORK/node.log" 2>&1 &
pids+=($!)
wait_for "$WORK/node.log" "listening"
NODE=$(sed -n 's/.*listening tcp=\([^ ]*\).*/\1/p' "$WORK/node.log" | head -n1)

# 2. a web server with a file to fetch
mkdir -p "$WORK/www"
head -c 8388608 /dev/urandom >"$WORK/www/payload.bin"
WEB_PORT=$(free_port)
python3 -m http.server "$WEB_PORT" --bind 127.0.0.1 --directory "$WORK/www" >"$WORK/web.log" 2>&1 &
pids+=($!)

# 3. vesk-client, the way the app starts it (key on standard input only), tunnelling everything
SOCKS_PORT=$(free_port)
# The key goes through a FIFO held open by a process of our own, so cleanup can end it too.
mkfifo "$WORK/key"
(echo "$KEY"; exec sleep infinity) >"$WORK/key" &
pids+=($!)
"$CLIENT" --socks5 ":$SOCKS_PORT" --server "$NODE" --sid "$SID" --all-tunnel <"$WORK/key" \
  >"$WORK/client.out" 2>"$WORK/client.log" &
pids+=($!)
wait_for "$WORK/client.log" "vesk-client: SOCKS5"
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$WEB_PORT/" && break; sleep 0.1; done
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$SOCKS_PORT") 2>/dev/null && break; sleep 0.1; done

echo "== fetching 8 MiB through the tunnel (SOCKS5 127.0.0.1:$SOCKS_PORT -> node $NODE)"
curl -s -x "socks5h://127.0.0.1:$SOCKS_PORT" "http://localhost:$WEB_PORT/payload.bin" -o "$WORK/fetched.bin"
if cmp -s "$WORK/fetched.bin" "$WORK/www/payload.bin"; then echo "== OK: bytes identical"; else echo "== MISMATCH"; exit 1; fi
sleep 0.2
echo "== vesk-client log"; cat "$WORK/client.log"
echo "== node log"; cat "$WORK/node.log"

echo
echo "== part 2: the app's road (sign-in, node list, connect, traffic, disconnect), all on 127.0.0.1"
bash tests/fixtures/demo/run-app-demo.sh "$BIN"

# Part 3, with a display only: the Tivolan window itself, pointed at the same kind of loopback
# service and node, for a person to sign in, connect and send traffic through the core.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo
  echo "== part 3: the Tivolan window against the loopback service and node"
  cleanup
  trap - EXIT
  DEMO_BUILT=1 exec bash scripts/demo-window.sh
fi
