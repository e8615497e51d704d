#!/usr/bin/env bash
# vesk-client (all-tunnel, through vesk-test-node) against ss-local + ss-server with aes-256-gcm
# (the peer's faster method) and aes-256-ctr, and a two-hop splice relay without cryptography as
# the yardstick of what a client + node chain can move on this machine. All in one run, taken in
# turns, everything on loopback; prints one table of figures and ratios against the targets, and
# for bulk the busiest thread of each hop, which shows the hop that limits the chain.
#
#   bench/run.sh
#
# Environment: BENCH_BUILD_DIR (default <repo>/build-bench), BENCH_BYTES (bulk bytes each way,
# default 1 GiB), BENCH_BULK_ROUNDS (default 3, median reported), BENCH_RATE_SECONDS (default 3),
# BENCH_RATE_CLIENTS (client counts, default "1 8 64 256"), BENCH_RATE_ROUNDS (default 2),
# BENCH_IDLE (idle connection counts, default "100,1000,10000", the last one lowered to what
# the descriptor limit allows), BENCH_JOBS (build jobs, default 3). Logs of each run are kept in
# <build>/bench/logs/<time>; the core's stderr is compressed when the run was clean.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BENCH_BUILD_DIR:-$root/build-bench}"
bytes="${BENCH_BYTES:-1073741824}"
bulk_rounds="${BENCH_BULK_ROUNDS:-3}"
rate_seconds="${BENCH_RATE_SECONDS:-3}"
rate_clients="${BENCH_RATE_CLIENTS:-1 8 64 256}"
rate_rounds="${BENCH_RATE_ROUNDS:-2}"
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
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTIVOLAN_BUILD_APP=OFF -DVESK_DNS_USE_TEST_KEY=ON "${launcher[@]}" \
    >"$build/bench-configure.log" 2>&1 || { cat "$build/bench-configure.log" >&2; exit 1; }
  cmake --build "$build" -j"${BENCH_JOBS:-3}" --target vesk-client vesk-test-node >&2
  mkdir -p "$build/bench"
  g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -DASIO_STANDALONE -DASIO_NO_DEPRECATED -I "$root/server" \
    -o "$tool" "$root/bench/vesk_bench.cpp" "$root/server/crypto/VectorCtr.cpp" -lcrypto -pthread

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
# 10,000 idle connections take 20,000 descriptors in a proxy that relays them.
if [[ $(id -u) -eq 0 ]]; then ulimit -Hn 65536 2>/dev/null || true; fi
ulimit -n "$(ulimit -Hn)"
# A relaying proxy holds two descriptors per connection: the largest count stays within the limit.
most_idle=$(( ($(ulimit -n) - 200) / 2 ))
idle="${BENCH_IDLE:-100,1000,$(( most_idle >= 10000 ? 10000 : most_idle / 1000 * 1000 ))}"
client=$(find "$build/bin" -maxdepth 1 -name 'vesk-client*' -type f -executable | head -n1)

# ---- processes: each one ours, stopped by pid on exit ----
load_before=$(cut -d" " -f1-3 /proc/loadavg)
logs="$build/bench/logs/$(date -u +%Y%m%dT%H%M%SZ)"
mkdir -p "$logs"
echo "== logs in $logs" >&2
pids=()
cleanup() {
  # A core or node that ended during the run says so, whatever step noticed it.
  local who p st
  for who in vesk-client:${vesk_pid:-} vesk-test-node:${node_pid:-}; do
    p=${who#*:}
    if [[ -n $p ]] && ! kill -0 "$p" 2>/dev/null; then
      wait "$p" && st=0 || st=$?
      echo "bench: ${who%%:*} EXITED with status $st; logs in $logs" >&2
    fi
  done
  [[ -n ${vesk_pid:-} ]] && ! kill -0 "$vesk_pid" 2>/dev/null && { tail -n 3 "$logs/vesk-client.err" "$logs/vesk-client.out" >&2 || true; }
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
# The port probe itself ends in one error line of the core; it is not counted.
for _ in $(seq 100); do [[ -s $logs/vesk-client.out ]] && break; sleep 0.02; done
out_start=$(wc -l <"$logs/vesk-client.out")

declare -A PORT PID FAR
PORT[vesk]=$vesk_port PID[vesk]=$vesk_pid FAR[vesk]=$node_pid
for method in gcm ctr; do
  server_port=$("$tool" free-port)
  ss-server -s 127.0.0.1 -p "$server_port" -k "$ss_password" -m "aes-256-$method" -n 65536 >"$logs/ss-server-$method.log" 2>&1 &
  FAR[ss-$method]=$!
  pids+=($!)
  "$tool" wait-port "$server_port" 10000
  PORT[ss-$method]=$("$tool" free-port)
  ss-local -s 127.0.0.1 -p "$server_port" -b 127.0.0.1 -l "${PORT[ss-$method]}" -k "$ss_password" -m "aes-256-$method" \
    -n 65536 >"$logs/ss-local-$method.log" 2>&1 &
  PID[ss-$method]=$!
  pids+=($!)
  "$tool" wait-port "${PORT[ss-$method]}" 10000
done
"$tool" hop-back >"$logs/hop-back.log" 2>&1 &
FAR[splice]=$!
pids+=($!)
back_port=$(ready_port "$logs/hop-back.log" "vesk-bench hop-back listening ")
"$tool" hop-front "$back_port" >"$logs/hop-front.log" 2>&1 &
PID[splice]=$!
pids+=($!)
PORT[splice]=$(ready_port "$logs/hop-front.log" "vesk-bench hop-front listening ")

field() { sed -n "s/.*\b$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2f", a / b }'; }
declare -A V last  # V: space-separated samples per figure

# ---- bulk: one stream each way, the four chains in turns, rounds repeated ----
for ((round = 1; round <= bulk_rounds; round++)); do
  for name in vesk ss-gcm ss-ctr splice; do
    for dir in up down; do
      line=$("$tool" bulk "${PORT[$name]}" "$sink_port" "$dir" "$bytes" "${PID[$name]}" "${FAR[$name]}")
      echo "== bulk $dir $name round $round: $line" >&2
      V[$name.busy.$dir]+="$(field busy "$line") "
      V[$name.farbusy.$dir]+="$(field far_busy "$line") "
      V[$name.$dir]+="$(awk -v b="$bytes" -v s="$(field seconds "$line")" 'BEGIN { printf "%.1f", b / s / 1048576 }') "
      V[$name.cpu]+="$(awk -v c="$(field cpu "$line")" -v b="$bytes" 'BEGIN { printf "%.4f", c * 1073741824 / b }') "
    done
  done
  # Ratios taken within a round, so both sides saw the same machine.
  for name in vesk ss-gcm ss-ctr splice; do
    for dir in up down; do last[$name.$dir]=$(awk '{ print $NF }' <<<"${V[$name.$dir]}"); done
  done
  for dir in up down; do
    V[vs-gcm.$dir]+="$(ratio "${last[vesk.$dir]}" "${last[ss-gcm.$dir]}") "
    V[vs-splice.$dir]+="$(ratio "${last[vesk.$dir]}" "${last[splice.$dir]}") "
  done
done
# CPU per GiB: the mean of up and down of each round, against ss-local gcm of the same round.
cpu_rounds() {  # cpu_rounds <name> -> per-round mean of up and down
  awk '{ for (i = 1; i <= NF; i += 2) printf "%.4f ", ($i + $(i + 1)) / 2 }' <<<"${V[$1.cpu]}"
}
for name in vesk ss-gcm ss-ctr splice; do V[$name.cpug]=$(cpu_rounds "$name"); done
V[vs-gcm.cpu]=$(paste -d' ' <(tr ' ' '\n' <<<"${V[vesk.cpug]}" | grep .) <(tr ' ' '\n' <<<"${V[ss-gcm.cpug]}" | grep .) |
  awk '{ printf "%.2f ", $1 / $2 }')

# ---- idle: connections held after the target sent one byte on each. Before the connection
# cycles, whose hundreds of parallel sessions would leave freed heap that new connections reuse.
idle_retries=""
for name in vesk ss-ctr ss-gcm; do
  line=$("$tool" idle "${PORT[$name]}" "$sink_port" "$idle" "${PID[$name]}")
  echo "== idle $name: $line" >&2
  for n in ${idle//,/ }; do V[$name.idle.$n]=$(field "per_conn_kb_$n" "$line"); done
  V[$name.hwm]=$(awk -v k="$(field hwm_kb "$line")" 'BEGIN { printf "%.1f", k / 1024 }')
  V[$name.retried]=$(field retried "$line")
  if [[ ${V[$name.retried]:-0} -gt 0 ]]; then idle_retries+="${idle_retries:+, }$name ${V[$name.retried]}"; fi
done

# ---- connection cycles: each client count, the proxies in turns ----
for clients in $rate_clients; do
  for ((round = 1; round <= rate_rounds; round++)); do
    for name in vesk ss-gcm ss-ctr; do
      line=$("$tool" rate "${PORT[$name]}" "$sink_port" "$clients" "$rate_seconds" "${PID[$name]}" "${FAR[$name]}")
      echo "== rate $clients clients $name round $round: $line" >&2
      V[$name.rate.$clients]+="$(field rate "$line") "
      V[$name.p50.$clients]+="$(field p50_us "$line") "
      V[$name.cpc.$clients]+="$(awk -v c="$(field cpu0 "$line")" -v n="$(field cycles "$line")" 'BEGIN { printf "%.1f", c * 1e6 / n }') "
      V[$name.far.$clients]+="$(awk -v c="$(field cpu1 "$line")" -v n="$(field cycles "$line")" 'BEGIN { printf "%.1f", c * 1e6 / n }') "
    done
    for peer in gcm ctr; do
      for f in cpc p50; do
        a=$(awk '{ print $NF }' <<<"${V[vesk.$f.$clients]}")
        b=$(awk '{ print $NF }' <<<"${V[ss-$peer.$f.$clients]}")
        V[vs-$peer.$f.$clients]+="$(ratio "$a" "$b") "
      done
    done
  done
done

# ---- health of the core over the run ----
vesk_state="EXITED"
kill -0 "$vesk_pid" 2>/dev/null && vesk_state="running"
normal='^[0-9/]+ [0-9:]+ (vesk TCP (split|connect|close): |vesk-client: SOCKS5 )'
error_lines=$(( $(grep -Evc "$normal" "$logs/vesk-client.err" || true) + $(tail -n +"$((out_start + 1))" "$logs/vesk-client.out" | grep -c . || true) ))

echo "== AES-256-CTR, one core, 32 KiB chunks (best of 3): OpenSSL and the core's vector AES" >&2
aes_rate() {  # aes_rate openssl|vector -> MiB/s, or "n/a" where the CPU has no vector AES
  local best="" seconds
  for _ in 1 2 3; do
    seconds=$(field seconds "$("$tool" aes "$bytes" "$1")")
    best=$(awk -v a="$seconds" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  awk -v b="$bytes" -v s="$best" 'BEGIN { if (s > 0) printf "%.0f", b / s / 1048576; else printf "n/a" }'
}
aes_mib=$(aes_rate openssl)
aes_vector_mib=$(aes_rate vector)

verdict() {  # verdict <value> <op> <target>
  awk -v v="$1" -v t="$3" -v op="$2" 'BEGIN { ok = (op == ">=") ? v >= t : v <= t; print ok ? "met" : "MISSED" }'
}
# Target rows are judged on the median ratio; the range over rounds is shown beside it.
row() {  # row <measure> <vesk> <ss-gcm> <ss-ctr> <splice> <ratio samples> <op> <target>
  local m r=""
  if [[ -n $6 ]]; then m=$(median "$6"); r="$m ($(range "$6"))"; fi
  printf '%-40s %9s %9s %9s %9s  %-20s %-6s %s\n' "$1" "$2" "$3" "$4" "$5" "$r" "${7:+$7$8}" \
    "$([[ -n $7 ]] && verdict "$m" "$7" "$8")"
}
med() { median "${V[$1]}"; }
echo
printf '%-40s %9s %9s %9s %9s  %-20s %-6s %s\n' "measure (medians)" "vesk" "ss-gcm" "ss-ctr" "splice2" "ratio (range)" "target" ""
row "bulk up MiB/s ($((bytes / 1048576)) MiB, 1 stream)" "$(med vesk.up)" "$(med ss-gcm.up)" "$(med ss-ctr.up)" "$(med splice.up)" "" "" ""
row "bulk down MiB/s" "$(med vesk.down)" "$(med ss-gcm.down)" "$(med ss-ctr.down)" "$(med splice.down)" "" "" ""
row "  vesk / ss-gcm, up" "" "" "" "" "${V[vs-gcm.up]}" ">=" 2.5
row "  vesk / ss-gcm, down" "" "" "" "" "${V[vs-gcm.down]}" ">=" 2.5
row "  vesk / two-hop splice, up" "" "" "" "" "${V[vs-splice.up]}" ">=" 0.60
row "  vesk / two-hop splice, down" "" "" "" "" "${V[vs-splice.down]}" ">=" 0.60
# The busiest thread of each hop as a share of the transfer's time: a hop near 1.00 limits the chain.
updown() { printf '%s/%s' "$(med "$1.up")" "$(med "$1.down")"; }
row "  proxy's busiest thread, up/down" "$(updown vesk.busy)" "$(updown ss-gcm.busy)" "$(updown ss-ctr.busy)" "$(updown splice.busy)" "" "" ""
row "  far end's busiest thread, up/down" "$(updown vesk.farbusy)" "$(updown ss-gcm.farbusy)" "$(updown ss-ctr.farbusy)" "$(updown splice.farbusy)" "" "" ""
row "client CPU s per GiB" "$(median "${V[vesk.cpug]}")" "$(median "${V[ss-gcm.cpug]}")" "$(median "${V[ss-ctr.cpug]}")" "$(median "${V[splice.cpug]}")" "${V[vs-gcm.cpu]}" "<=" 0.45
for clients in $rate_clients; do
  row "$clients clients: connections/s" "$(med vesk.rate.$clients)" "$(med ss-gcm.rate.$clients)" "$(med ss-ctr.rate.$clients)" "" "" "" ""
  target=""; [[ $clients != 1 ]] && target=1.0
  row "  client CPU us/conn, / ss-gcm" "$(med vesk.cpc.$clients)" "$(med ss-gcm.cpc.$clients)" "$(med ss-ctr.cpc.$clients)" "" "${V[vs-gcm.cpc.$clients]}" "${target:+<=}" "$target"
  row "  client CPU us/conn, / ss-ctr" "" "" "" "" "${V[vs-ctr.cpc.$clients]}" "${target:+<=}" "$target"
  target=""; [[ $clients == 1 ]] && target=1.5
  row "  p50 us per connection, / ss-gcm" "$(med vesk.p50.$clients)" "$(med ss-gcm.p50.$clients)" "$(med ss-ctr.p50.$clients)" "" "${V[vs-gcm.p50.$clients]}" "${target:+<=}" "$target"
  row "  p50 us per connection, / ss-ctr" "" "" "" "" "${V[vs-ctr.p50.$clients]}" "${target:+<=}" "$target"
  row "  far end CPU us/conn (node/ss-server)" "$(med vesk.far.$clients)" "$(med ss-gcm.far.$clients)" "$(med ss-ctr.far.$clients)" "" "" "" ""
done
for n in ${idle//,/ }; do
  row "RSS KiB per idle conn, $n held" "${V[vesk.idle.$n]}" "${V[ss-gcm.idle.$n]}" "${V[ss-ctr.idle.$n]}" "" "$(ratio "${V[vesk.idle.$n]}" "${V[ss-ctr.idle.$n]}")" "<=" 1.0
done
row "peak RSS MiB after the idle rows" "${V[vesk.hwm]}" "${V[ss-gcm.hwm]}" "${V[ss-ctr.hwm]}" "" "" "" ""
if [[ -n ${idle_retries:-} ]]; then echo "idle connections refused and tried again: $idle_retries"; fi
echo "vesk-client at the end: $vesk_state; error lines: $error_lines (logs: $logs)"
if [[ $error_lines -gt 0 ]]; then
  { grep -Ev "$normal" "$logs/vesk-client.err" || true; } | head -n 5
  tail -n +"$((out_start + 1))" "$logs/vesk-client.out" | head -n 5
fi
echo "AES-256-CTR, one core: OpenSSL $aes_mib MiB/s, the core's vector AES $aes_vector_mib MiB/s; cores: $(nproc); $(uname -r); load before: $load_before; $netns_note"
echo "ratios: vesk against ss-local with aes-256-gcm and -ctr (idle memory: against -ctr) and against a two-hop"
echo "splice relay without cryptography; each ratio taken within one round, proxies in turns."
if [[ $vesk_state == running && $error_lines -eq 0 ]]; then gzip -f "$logs/vesk-client.err"; fi
# A connection the core refused is a failure of the run, even though a second try went through.
[[ $vesk_state == running && ${V[vesk.retried]:-0} -eq 0 ]]
