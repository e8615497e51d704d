#!/usr/bin/env bash
# vesk-client (all-tunnel, through vesk-test-node) against ss-local + ss-server (aes-256-ctr),
# side by side in one run, everything on loopback. Prints one table with both proxies and the
# ratios against the targets.
#
#   bench/run.sh
#
# Environment: BENCH_BUILD_DIR (default <repo>/build-bench), BENCH_BYTES (bulk bytes each way,
# default 1 GiB), BENCH_RATE_SECONDS (default 5), BENCH_RATE_CLIENTS (default 64),
# BENCH_RATE_ROUNDS (rate rounds per proxy, taken in turns, median reported; default 3),
# BENCH_IDLE (idle connections, default 2000).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BENCH_BUILD_DIR:-$root/build-bench}"
bytes="${BENCH_BYTES:-1073741824}"
rate_seconds="${BENCH_RATE_SECONDS:-5}"
rate_clients="${BENCH_RATE_CLIENTS:-64}"
rate_rounds="${BENCH_RATE_ROUNDS:-3}"
idle="${BENCH_IDLE:-2000}"
sid=1234abcd
key=000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f
ss_password=bench-only-password

node="$build/bin/vesk-test-node"
tool="$build/bench/vesk-bench"
if [[ -z ${BENCH_IN_NETNS:-} ]]; then
  # ---- tools: the peer and the profilers come with the benchmark, not with the project ----
  need=()
  for p in shadowsocks-libev hyperfine linux-perf iproute2 procps; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
  done
  if [[ ${#need[@]} -gt 0 ]]; then
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo=sudo
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
  fi

  echo "== build (Release) in $build" >&2
  mkdir -p "$build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTIVOLAN_BUILD_APP=OFF -DVESK_DNS_USE_TEST_KEY=ON >"$build/bench-configure.log" 2>&1 ||
    { cat "$build/bench-configure.log" >&2; exit 1; }
  cmake --build "$build" -j"$(nproc)" --target vesk-client vesk-test-node >&2
  mkdir -p "$build/bench"
  g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -DASIO_STANDALONE -DASIO_NO_DEPRECATED \
    -o "$tool" "$root/bench/vesk_bench.cpp" -lcrypto -pthread

  # ---- measure in a network namespace of our own where we may make one: only its loopback
  # exists, no TIME_WAIT sockets of earlier runs or tests weigh on it, and its ephemeral port range
  # can be widened. The load generator opens three loopback connections per cycle towards fixed
  # ports; with the default range (28,232 ports, reused after a second in TIME_WAIT) port
  # recycling caps any proxy near 14,000 cycles/s here, which would measure the kernel instead.
  if [[ $(id -u) -eq 0 ]] && command -v unshare >/dev/null && unshare --net true 2>/dev/null; then
    exec unshare --net env BENCH_IN_NETNS=1 "$0" "$@"
  fi
  netns_note="host network namespace, default ephemeral ports"
else
  ip link set lo up
  sysctl -qw net.ipv4.ip_local_port_range="1024 65535"
  netns_note="own network namespace, ephemeral ports 1024-65535"
fi
client=$(find "$build/bin" -maxdepth 1 -name 'vesk-client*' -type f -executable | head -n1)

# ---- processes: each one ours, stopped by pid on exit ----
logs="$build/bench/logs"
mkdir -p "$logs"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

# Waits for a line matching the pattern in a log and prints its last field after the prefix.
ready_port() {
  local log=$1 prefix=$2 deadline=$((SECONDS + 10)) line
  while ((SECONDS < deadline)); do
    line=$(grep -m1 -o "${prefix}127\.0\.0\.1:[0-9]*" "$log" 2>/dev/null || true)
    if [[ -n $line ]]; then
      echo "${line##*:}"
      return 0
    fi
    sleep 0.02
  done
  echo "bench: no ready line '$prefix' in $log" >&2
  return 1
}

"$tool" sink >"$logs/sink.log" 2>&1 &
pids+=($!)
sink_port=$(ready_port "$logs/sink.log" "vesk-bench sink listening ")

"$node" --listen 127.0.0.1:0 --sid "$sid" --key "$key" >"$logs/node.log" 2>&1 &
node_pid=$!
pids+=($node_pid)
node_port=$(ready_port "$logs/node.log" "vesk-test-node listening tcp=")

vesk_port=$("$tool" free-port)
printf '%s\n' "$key" | "$client" --sid "$sid" --socks5 "127.0.0.1:$vesk_port" --server "127.0.0.1:$node_port" \
  --all-tunnel >"$logs/vesk-client.out" 2>"$logs/vesk-client.err" &
vesk_pid=$!
pids+=($vesk_pid)
"$tool" wait-port "$vesk_port" 10000

ss_server_port=$("$tool" free-port)
ss-server -s 127.0.0.1 -p "$ss_server_port" -k "$ss_password" -m aes-256-ctr >"$logs/ss-server.log" 2>&1 &
ss_server_pid=$!
pids+=($ss_server_pid)
"$tool" wait-port "$ss_server_port" 10000
ss_port=$("$tool" free-port)
ss-local -s 127.0.0.1 -p "$ss_server_port" -b 127.0.0.1 -l "$ss_port" -k "$ss_password" -m aes-256-ctr \
  >"$logs/ss-local.log" 2>&1 &
ss_pid=$!
pids+=($ss_pid)
"$tool" wait-port "$ss_port" 10000

field() { sed -n "s/.*\b$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
declare -A R

measure() {  # measure <name> <socks port> <client pid>
  local name=$1 port=$2 pid=$3 up down idle_line
  echo "== $name: bulk up" >&2
  up=$("$tool" bulk "$port" "$sink_port" up "$bytes" "$pid")
  echo "   $up" >&2
  echo "== $name: bulk down" >&2
  down=$("$tool" bulk "$port" "$sink_port" down "$bytes" "$pid")
  echo "   $down" >&2
  echo "== $name: $idle idle connections" >&2
  idle_line=$("$tool" idle "$port" "$sink_port" "$idle" "$pid")
  echo "   $idle_line" >&2
  local gib
  gib=$(awk -v b="$bytes" 'BEGIN { print b / 1073741824 }')
  R[$name.up]=$(awk -v b="$bytes" -v s="$(field seconds "$up")" 'BEGIN { printf "%.1f", b / s / 1048576 }')
  R[$name.down]=$(awk -v b="$bytes" -v s="$(field seconds "$down")" 'BEGIN { printf "%.1f", b / s / 1048576 }')
  R[$name.cpu]=$(awk -v u="$(field cpu "$up")" -v d="$(field cpu "$down")" -v g="$gib" 'BEGIN { printf "%.3f", (u + d) / (2 * g) }')
  R[$name.hwm]=$(awk -v k="$(field hwm_kb "$idle_line")" 'BEGIN { printf "%.1f", k / 1024 }')
  R[$name.idle]=$(field per_conn_kb "$idle_line")
}

measure vesk "$vesk_port" "$vesk_pid"
measure ss "$ss_port" "$ss_pid"

# Connection rate: the proxies take turns, so both see the same machine state (loopback
# TIME_WAIT sockets from earlier rounds cost every connect), and the median round counts.
declare -A RATES CYCLES CPU0 CPU1
for ((round = 1; round <= rate_rounds; round++)); do
  for name in vesk ss; do
    if [[ $name == vesk ]]; then args=("$vesk_port" "$sink_port" "$rate_clients" "$rate_seconds" "$vesk_pid" "$node_pid")
    else args=("$ss_port" "$sink_port" "$rate_clients" "$rate_seconds" "$ss_pid" "$ss_server_pid"); fi
    echo "== $name: connection rate round $round, $rate_clients clients, ${rate_seconds}s" >&2
    line=$("$tool" rate "${args[@]}")
    echo "   $line" >&2
    RATES[$name]+="$(field rate "$line") "
    CYCLES[$name]=$(awk -v a="${CYCLES[$name]:-0}" -v b="$(field cycles "$line")" 'BEGIN { print a + b }')
    CPU0[$name]=$(awk -v a="${CPU0[$name]:-0}" -v b="$(field cpu0 "$line")" 'BEGIN { print a + b }')
    CPU1[$name]=$(awk -v a="${CPU1[$name]:-0}" -v b="$(field cpu1 "$line")" 'BEGIN { print a + b }')
  done
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for name in vesk ss; do
  R[$name.rate]=$(median "${RATES[$name]}")
  R[$name.rates]=${RATES[$name]% }
  R[$name.conncpu]=$(awk -v c="${CPU0[$name]}" -v n="${CYCLES[$name]}" 'BEGIN { printf "%.1f", c * 1000000 / n }')
  R[$name.srvcpu]=$(awk -v c="${CPU1[$name]}" -v n="${CYCLES[$name]}" 'BEGIN { printf "%.1f", c * 1000000 / n }')
done

# The floor any relay stands on here: the same single-stream transfers through a one-thread
# relay with 32 KiB buffers and no cryptography at all.
"$tool" relay >"$logs/relay.log" 2>&1 &
relay_pid=$!
pids+=($relay_pid)
relay_port=$(ready_port "$logs/relay.log" "vesk-bench relay listening ")
echo "== plain relay: bulk up and down" >&2
plain_up=$("$tool" bulk "$relay_port" "$sink_port" up "$bytes" "$relay_pid")
plain_down=$("$tool" bulk "$relay_port" "$sink_port" down "$bytes" "$relay_pid")
echo "   $plain_up / $plain_down" >&2
R[plain.up]=$(awk -v b="$bytes" -v s="$(field seconds "$plain_up")" 'BEGIN { printf "%.1f", b / s / 1048576 }')
R[plain.down]=$(awk -v b="$bytes" -v s="$(field seconds "$plain_down")" 'BEGIN { printf "%.1f", b / s / 1048576 }')

echo "== AES-256-CTR ceiling (one core, 32 KiB chunks)" >&2
# A ceiling is the best the core can do: the fastest of three runs.
aes_best=""
for _ in 1 2 3; do
  aes_seconds=$(field seconds "$("$tool" aes "$bytes")")
  aes_best=$(awk -v a="$aes_seconds" -v b="$aes_best" 'BEGIN { print (b == "" || a < b) ? a : b }')
done
aes_mib=$(awk -v b="$bytes" -v s="$aes_best" 'BEGIN { printf "%.1f", b / s / 1048576 }')
openssl_line=$(openssl speed -evp aes-256-ctr -bytes 16384 -seconds 2 2>/dev/null | grep -i '^aes-256-ctr' || true)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2f", a / b }'; }
verdict() {  # verdict <value> <op> <target>
  awk -v v="$1" -v t="$3" -v op="$2" 'BEGIN { ok = (op == ">=") ? v >= t : v <= t; print ok ? "met" : "MISSED" }'
}

up_ratio=$(ratio "${R[vesk.up]}" "${R[ss.up]}")
down_ratio=$(ratio "${R[vesk.down]}" "${R[ss.down]}")
cpu_ratio=$(ratio "${R[vesk.cpu]}" "${R[ss.cpu]}")
rate_ratio=$(ratio "${R[vesk.rate]}" "${R[ss.rate]}")
idle_ratio=$(ratio "${R[vesk.idle]}" "${R[ss.idle]}")
ceil_up=$(ratio "${R[vesk.up]}" "$aes_mib")
ceil_down=$(ratio "${R[vesk.down]}" "$aes_mib")

echo
printf '%-44s %14s %14s %8s  %-8s %s\n' "measure" "vesk-client" "ss-local" "ratio" "target" "result"
printf '%-44s %14s %14s %8s  %-8s %s\n' "bulk upload MiB/s ($((bytes / 1048576)) MiB, 1 stream)" "${R[vesk.up]}" "${R[ss.up]}" "$up_ratio" ">=1.5" "$(verdict "$up_ratio" ">=" 1.5)"
printf '%-44s %14s %14s %8s  %-8s %s\n' "bulk download MiB/s" "${R[vesk.down]}" "${R[ss.down]}" "$down_ratio" ">=1.5" "$(verdict "$down_ratio" ">=" 1.5)"
printf '%-44s %14s %14s %8s  %-8s %s\n' "client CPU seconds per GiB" "${R[vesk.cpu]}" "${R[ss.cpu]}" "$cpu_ratio" "<=0.6" "$(verdict "$cpu_ratio" "<=" 0.6)"
printf '%-44s %14s %14s %8s  %-8s %s\n' "connections/s (median of $rate_rounds, $rate_clients clients)" "${R[vesk.rate]}" "${R[ss.rate]}" "$rate_ratio" ">=1.5" "$(verdict "$rate_ratio" ">=" 1.5)"
echo "  rounds, connections/s: vesk-client ${R[vesk.rates]}; ss-local ${R[ss.rates]}"
printf '%-44s %14s %14s %8s  %-8s %s\n' "  client CPU us per connection" "${R[vesk.conncpu]}" "${R[ss.conncpu]}" "$(ratio "${R[vesk.conncpu]}" "${R[ss.conncpu]}")" "" ""
printf '%-44s %14s %14s %8s  %-8s %s\n' "  far end CPU us per connection (node/ss-server)" "${R[vesk.srvcpu]}" "${R[ss.srvcpu]}" "$(ratio "${R[vesk.srvcpu]}" "${R[ss.srvcpu]}")" "" ""
printf '%-44s %14s %14s %8s  %-8s %s\n' "peak RSS MiB (VmHWM, $idle idle held)" "${R[vesk.hwm]}" "${R[ss.hwm]}" "$(ratio "${R[vesk.hwm]}" "${R[ss.hwm]}")" "" ""
printf '%-44s %14s %14s %8s  %-8s %s\n' "RSS KiB per idle connection" "${R[vesk.idle]}" "${R[ss.idle]}" "$idle_ratio" "<=1.0" "$(verdict "$idle_ratio" "<=" 1.0)"
printf '%-44s %14s %14s %8s  %-8s %s\n' "AES-256-CTR ceiling MiB/s (1 core, best of 3)" "$aes_mib" "" "" "" ""
printf '%-44s %14s %14s %8s  %-8s %s\n' "vesk upload / AES ceiling" "$ceil_up" "" "" ">=0.40" "$(verdict "$ceil_up" ">=" 0.40)"
printf '%-44s %14s %14s %8s  %-8s %s\n' "vesk download / AES ceiling" "$ceil_down" "" "" ">=0.40" "$(verdict "$ceil_down" ">=" 0.40)"
printf '%-44s %14s %14s %8s  %-8s %s\n' "plain relay MiB/s up/down (no crypto, 1 thread)" "${R[plain.up]}/${R[plain.down]}" "" "" "" ""
printf '%-44s %14s %14s %8s  %-8s %s\n' "plain relay upload / AES ceiling" "$(ratio "${R[plain.up]}" "$aes_mib")" "" "" "" ""
printf '%-44s %14s %14s %8s  %-8s %s\n' "vesk upload / plain relay upload" "$(ratio "${R[vesk.up]}" "${R[plain.up]}")" "" "" "" ""
[[ -n $openssl_line ]] && echo "openssl speed -evp aes-256-ctr (16 KiB blocks): $openssl_line"
echo "cores: $(nproc); $(uname -r); $netns_note"
