#!/usr/bin/env bash
# The windowed road of the demo: the Tivolan window against the loopback fake service and test node,
# so a person can sign in (user@example.com / correct horse), connect and send traffic through the
# core. Everything listens on 127.0.0.1; the "system proxy" the app switches is a file, the keychain a
# private Secret Service in its own D-Bus session, and the app's settings live in a scratch home.
#
# The app's egress check asks IP-echo services; this build points them at echo servers on loopback
# (fixed ports below, baked into the demo build), never at the outside.
#
#   scripts/demo-window.sh            (scripts/demo.sh runs it when a display is present)
# env: DEMO_BUILD_DIR (default build-demo, the tree scripts/demo-build.sh makes), DEMO_JOBS (build
#      jobs, default all CPUs), DEMO_SCREENSHOT=FILE (take a picture of the window after
#      DEMO_SCREENSHOT_AFTER seconds, default 8, then end the demo; for checks), DEMO_EGRESS_PORT
#      (first of three fixed echo ports, default 28471: below the ephemeral range, where a passing
#      client connection can hold a port)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

BUILD=${DEMO_BUILD_DIR:-build-demo}
EGRESS=${DEMO_EGRESS_PORT:-28471}
MAINLAND_PORT=$EGRESS FOREIGN_PORT=$((EGRESS + 1)) TRACE_PORT=$((EGRESS + 2))

if [ -z "${DBUS_SESSION_BUS_ADDRESS_FOR_DEMO:-}" ]; then
  # Build (unless scripts/demo.sh just did), then run the rest inside a private D-Bus session with
  # an unlocked keyring.
  [ -n "${DEMO_BUILT:-}" ] || DEMO_BUILD_DIR=$BUILD bash scripts/demo-build.sh
  exec env DBUS_SESSION_BUS_ADDRESS_FOR_DEMO=1 dbus-run-session -- "$0" "$@"
fi

BIN=$(cd "$BUILD/bin" && pwd)
source tests/fixtures/demo/demo-steps.sh
port_free() {  # free to listen on: binding tells, a connection attempt would miss a client's port
  "${PYTHON3:-python3}" -c 'import socket, sys
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1", int(sys.argv[1])))' "$1" 2>/dev/null
}
for p in "$MAINLAND_PORT" "$FOREIGN_PORT" "$TRACE_PORT"; do port_free "$p" || die "port $p is taken; set DEMO_EGRESS_PORT"; done

# The app's scratch home, and a keyring for its session items that is private to this D-Bus session
# and keeps its files in that home.
PROXY_FILE="$WORK/proxy.json"
APP_ENV=(HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
         XDG_CACHE_HOME="$WORK/home/.cache" XDG_RUNTIME_DIR="$WORK/run" TIVOLAN_PROXY_FILE="$PROXY_FILE")
mkdir -p "$WORK/home/.config" "$WORK/home/.local/share/applications" "$WORK/run" && chmod 700 "$WORK/run"
source tests/fixtures/keyring/private-keyring.sh
start_private_keyring "$WORK/keyring.log" "${APP_ENV[@]}" || die "no keyring"
pids+=("$PRIVATE_KEYRING_PID")

SID=$(openssl rand -hex 4)
KEY=$(openssl rand -hex 32)
SECRET="test-only-demo-$(openssl rand -hex 8)"
"$BIN/vesk-test-node" --listen 127.0.0.1:0 --sid "$SID" --key "$KEY" --exit-address 127.0.0.2 >"$WORK/node.log" 2>&1 &
pids+=($!)
wait_for "$WORK/node.log" "listening"
NODE=$(sed -n 's/.*listening tcp=\([^ ]*\).*/\1/p' "$WORK/node.log" | head -n1)
python3 tests/fixtures/fake_service/fake_service.py --port 0 --secret "$SECRET" --node-endpoint "$NODE" \
  --session-id "$SID" --session-key "$KEY" >"$WORK/service.log" 2>&1 &
pids+=($!)
wait_for "$WORK/service.log" "listening on"
SERVICE=$(sed -n 's/.*listening on \(http:[^ ]*\).*/\1/p' "$WORK/service.log" | head -n1)

# The egress check's echo services and a page to fetch through the core.
python3 - "$MAINLAND_PORT" "$FOREIGN_PORT" "$TRACE_PORT" >"$WORK/echo.log" 2>&1 <<'PY' &
import http.server, sys, threading
replies = {int(sys.argv[1]): b'var returnCitySN = {"cip": "198.51.100.20"};',
           int(sys.argv[2]): b"",
           int(sys.argv[3]): b"ip=198.51.100.20\ncolo=DEMO\n"}
class Echo(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = replies[self.server.server_address[1]]
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
for port in replies:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Echo)
    threading.Thread(target=server.serve_forever, daemon=True).start()
print("echo ready", flush=True)
threading.Event().wait()
PY
pids+=($!)
wait_for "$WORK/echo.log" "echo ready"
mkdir -p "$WORK/www"
echo "<h1>Fetched through vesk-client and the test node</h1>" >"$WORK/www/index.html"
WEB_PORT=$(free_port)
python3 -m http.server "$WEB_PORT" --bind 127.0.0.1 --directory "$WORK/www" >"$WORK/web.log" 2>&1 &
pids+=($!)

# The app reads its bundle configuration anew at every call: point this build at the fake service.
python3 - "$BIN/tivolan-bundle.json" "$SERVICE" "$SECRET" <<'PY'
import json, sys
path, url, secret = sys.argv[1:]
with open(path) as f:
    bundle = json.load(f)
bundle.update({"API_BASE_URL": url, "APP_API_SECRET": secret})
with open(path, "w") as f:
    json.dump(bundle, f, indent=2)
PY

printf '{"services": [{"service": "Wi-Fi", "enabled": false, "server": "", "port": ""}]}\n' >"$PROXY_FILE"

# The build's desktop entry, registered in the scratch home for this build-tree app, so a zelvo:// link
# opened there (gio open) reaches the running window through a second launch.
sed "s|^Exec=.*|Exec=env ${APP_ENV[*]} \"$BIN/Tivolan\" %u|" "$BUILD/Tivolan/App/tivolan.desktop" \
  >"$WORK/home/.local/share/applications/tivolan.desktop"
printf '[Default Applications]\nx-scheme-handler/zelvo=tivolan.desktop\n' >"$WORK/home/.config/mimeapps.list"

say "fake service $SERVICE, test node $NODE (exit address 127.0.0.2), web page on 127.0.0.1:$WEB_PORT"
say "sign in with user@example.com / correct horse, then press connect"
say "the app's proxy switch goes to $PROXY_FILE, not to this machine's settings; logs in $WORK"
say "a return link as the service would send it: env ${APP_ENV[*]} gio open 'zelvo://pay/result?status=success'"
say "close the demo with Ctrl+C"

env "${APP_ENV[@]}" QT_LOGGING_RULES="tivolan.*.info=true" "$BIN/Tivolan" >"$WORK/app.log" 2>&1 &
APP=$!
pids+=("$APP")

# Once connected the proxy file names the core's SOCKS5 port: say how to fetch through it.
python3 - "$PROXY_FILE" "$WEB_PORT" <<'PY' &
import json, sys, time
path, web = sys.argv[1:]
while True:
    try:
        with open(path) as f:
            service = json.load(f)["services"][0]
        if service.get("enabled") and service.get("port"):
            print(f"== connected: curl -x socks5h://127.0.0.1:{service['port']} http://127.0.0.1:{web}/", flush=True)
            break
    except (OSError, ValueError, KeyError, IndexError):
        pass
    time.sleep(0.5)
PY
pids+=($!)

if [ -n "${DEMO_SCREENSHOT:-}" ]; then
  sleep "${DEMO_SCREENSHOT_AFTER:-8}"
  kill -0 "$APP" 2>/dev/null || die "the app ended early"
  import -window root "$DEMO_SCREENSHOT"
  say "window picture in $DEMO_SCREENSHOT"
  exit 0
fi
wait "$APP" || true
