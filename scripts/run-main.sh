#!/bin/sh
# The system's main job: the protocol service pelorix on the configuration
# shipped in config/, the sample server device plxsample on it, and the
# independent BACnet peer @bacnet-js/client, which finds the device and lists
# its objects with their names and present values. Then everything stops.
#
# Inside a network namespace of its own (when the machine allows one) the
# service's port moves to 10.1.0.1 on a veth pair whose other end, with
# 10.1.0.20, sits in a second namespace where the peer runs: the peer needs
# an address of its own. Without namespaces the service runs on 127.0.0.1
# as configured and the peer is left out.
set -e
BUILD=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PELORIX="$BUILD/bin/pelorix"
SAMPLE="$BUILD/bin/plxsample"
PLXREG="$BUILD/bin/plxreg"
DEVICE_INSTANCE=1234
DEVICE_ADDRESS=10.1.0.1
PEER_ADDRESS=10.1.0.20

if [ -z "$PELORIX_RUN_INSIDE" ] && unshare -rn true 2>/dev/null; then
    echo "Pelorix: running inside a network namespace of its own"
    exec env PELORIX_RUN_INSIDE=1 unshare -rn sh -c \
        'ip link set lo up && exec "$0" "$1"' "$0" "$BUILD"
fi

WORK=$(mktemp -d)
PID=
SAMPLE_PID=
HOLDER=
cleanup() {
    for p in $SAMPLE_PID $PID $HOLDER; do
        kill -KILL "$p" 2>/dev/null || true
    done
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

mkdir "$WORK/run"
cp "$ROOT/config/pelorix.reg" "$WORK/pelorix.reg"
export PELORIX_REGISTRY="$WORK/pelorix.reg" PELORIX_RUNDIR="$WORK/run"
unset NOTIFY_SOCKET

# Why the peer cannot run here, or nothing when it can.
peer_missing() {
    if [ -z "$PELORIX_RUN_INSIDE" ]; then
        echo "network namespaces are unavailable, so the peer has no address of its own"
    elif ! command -v node >/dev/null; then
        echo "Node.js is missing"
    elif ! node -e 'process.exit(+process.versions.node.split(".")[0] >= 20 ? 0 : 1)'; then
        echo "Node.js $(node --version) is older than 20"
    elif [ ! -d "$BUILD/interop/node_modules/@bacnet-js/client" ]; then
        echo "@bacnet-js/client is not installed (make peer)"
    fi
}

# One exchange of the peer, in its namespace.
peer() {
    nsenter -t "$HOLDER" -n env NODE_PATH="$BUILD/interop/node_modules" \
        PEER_BROADCAST=10.1.0.255 node "$ROOT/tests/interop/peer.js" "$@"
}

# The veth pair, the peer's namespace (held by a sleeping child) and the
# service's port moved onto the pair.
make_network() {
    ip link add veth0 type veth peer name veth1
    ip addr add "$DEVICE_ADDRESS/24" dev veth0
    ip link set veth0 up
    unshare -n sleep 3600 &
    HOLDER=$!
    n=0
    until [ "$(readlink /proc/$HOLDER/ns/net)" != "$(readlink /proc/self/ns/net)" ]; do
        n=$((n + 1))
        [ $n -le 100 ] || return 1
        sleep 0.05
    done
    ip link set veth1 netns "$HOLDER"
    nsenter -t "$HOLDER" -n sh -c "ip link set lo up && \
        ip addr add $PEER_ADDRESS/24 dev veth1 && ip link set veth1 up"
    entry='HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\Pelorix\Parameters\Nl\Port_Table\Entry0'
    "$PLXREG" set "$entry" Nic string "$DEVICE_ADDRESS"
    "$PLXREG" set "$entry\\Bip" This_Subnet_Mask string 255.255.255.0
}

state() {
    sed -n 's/^state=//p' "$PELORIX_RUNDIR/pelorix.status" 2>/dev/null
}

# Polls every 0.1 s for the state, at most 10 s.
wait_state() {
    n=0
    while [ "$(state)" != "$1" ]; do
        n=$((n + 1))
        if [ $n -gt 100 ] || ! kill -0 "$PID" 2>/dev/null; then
            return 1
        fi
        sleep 0.1
    done
}

# Stops a process with SIGTERM and prints how it ended.
stop() {
    kill -TERM "$2"
    status=0
    wait "$2" || status=$?
    echo "Pelorix: $1 ended with exit status $status"
    return $status
}

missing=$(peer_missing)
if [ -z "$missing" ]; then
    make_network
    echo "Pelorix: the service's port moves to $DEVICE_ADDRESS; the peer has $PEER_ADDRESS"
else
    echo "Pelorix: the independent peer is left out: $missing"
fi

echo "Pelorix: starting $PELORIX with config/pelorix.reg"
"$PELORIX" 2>"$WORK/pelorix.log" &
PID=$!
if ! wait_state 4; then
    echo "Pelorix: the service did not reach the running state; its log:"
    cat "$WORK/pelorix.log"
    exit 1
fi
echo "Pelorix: the service runs (pid $PID); the files in the run directory:"
ls -l "$PELORIX_RUNDIR"

listed=1
if [ -x "$SAMPLE" ]; then
    echo "Pelorix: starting the sample server device $DEVICE_INSTANCE"
    "$PLXREG" set 'HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\Pelorix\Parameters\Sample' \
        Simulation_Period dword 0
    "$SAMPLE" 2>"$WORK/plxsample.log" &
    SAMPLE_PID=$!
    if [ -z "$missing" ]; then
        n=0
        until peer discover 1 "$DEVICE_INSTANCE" "$DEVICE_INSTANCE" >"$WORK/iam.txt"; do
            n=$((n + 1))
            if [ $n -ge 10 ] || ! kill -0 "$SAMPLE_PID" 2>/dev/null; then
                echo "Pelorix: the device did not answer Who-Is; its log:"
                cat "$WORK/plxsample.log"
                exit 1
            fi
        done
        echo "Pelorix: the peer found the device:"
        cat "$WORK/iam.txt"
        echo "Pelorix: the peer's listing of its objects:"
        if peer list "$DEVICE_ADDRESS" "$DEVICE_INSTANCE" >"$WORK/peer.txt"; then
            listed=0
        fi
        cat "$WORK/peer.txt"
    fi
    stop "the sample server" "$SAMPLE_PID" || listed=1
    SAMPLE_PID=
else
    echo "Pelorix: the sample server device is not built ($SAMPLE)"
fi

echo "Pelorix: the service's log:"
cat "$WORK/pelorix.log"
echo "Pelorix: stopping the service (SIGTERM)"
stopped=0
stop "the service" "$PID" || stopped=1
PID=
echo "Pelorix: its status file:"
cat "$PELORIX_RUNDIR/pelorix.status"
[ "$stopped" -eq 0 ] && [ "$(state)" = 1 ] && { [ -n "$missing" ] || [ "$listed" -eq 0 ]; }
