#!/bin/sh
# The system's main job: the protocol service pelorix on the configuration
# shipped in config/, the sample server device plxsample on it, and the
# independent BACnet peer @bacnet-js/client, which finds the device and lists
# its objects with their names and present values. Then our client plxbrowse
# reads the same objects and properties through the service and lists them
# in the same layout; the two listings must agree line for line. Then
# everything stops. The exit status is 0 only when the listings agree and
# every process stopped cleanly.
#
# Inside a network namespace of its own (when the machine allows one) the
# service's port moves to 10.1.0.1 on a veth pair whose other end, with
# 10.1.0.20, sits in a second namespace where the peer runs: the peer needs
# an address of its own. Without namespaces the service runs on 127.0.0.1
# as configured, the peer is left out and only our client's listing shows.
set -e
BUILD=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PELORIX="$BUILD/bin/pelorix"
SAMPLE="$BUILD/bin/plxsample"
PLXREG="$BUILD/bin/plxreg"
BROWSE="$BUILD/bin/plxbrowse"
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

# The reasons the run failed, one a line; empty when it did its job.
FAILURES=
fail() {
    echo "Pelorix: $1"
    FAILURES="$FAILURES$1
"
}

# The peer finds the device and lists its objects into peer.txt.
peer_listing() {
    n=0
    until peer discover 1 "$DEVICE_INSTANCE" "$DEVICE_INSTANCE" >"$WORK/iam.txt"; do
        n=$((n + 1))
        if [ $n -ge 10 ] || ! kill -0 "$SAMPLE_PID" 2>/dev/null; then
            echo "Pelorix: the device's log:"
            cat "$WORK/plxsample.log"
            fail "the device did not answer the peer's Who-Is"
            return
        fi
    done
    echo "Pelorix: the peer found the device:"
    cat "$WORK/iam.txt"
    echo "Pelorix: the peer's listing of its objects:"
    peer list "$DEVICE_ADDRESS" "$DEVICE_INSTANCE" >"$WORK/peer.txt" ||
        fail "the peer could not list the device's objects"
    cat "$WORK/peer.txt"
}

# Our client plxbrowse lists the same through the service into ours.txt.
our_listing() {
    echo "Pelorix: our client plxbrowse's listing of the device's objects, read through the service:"
    "$BROWSE" list "$DEVICE_INSTANCE" >"$WORK/ours.txt" 2>"$WORK/plxbrowse.log" || {
        cat "$WORK/plxbrowse.log"
        fail "plxbrowse could not list the device's objects"
    }
    cat "$WORK/ours.txt"
}

# The two listings, line for line.
compare_listings() {
    if diff "$WORK/peer.txt" "$WORK/ours.txt" >"$WORK/listings.diff"; then
        echo "Pelorix: the two listings agree ($(sed -n 's/^objects //p' "$WORK/ours.txt") objects)"
    else
        echo "Pelorix: the listings differ (< the peer's, > ours):"
        cat "$WORK/listings.diff"
        fail "the peer's listing and ours differ"
    fi
}

if [ -x "$SAMPLE" ] && [ -x "$BROWSE" ]; then
    echo "Pelorix: starting the sample server device $DEVICE_INSTANCE"
    "$PLXREG" set 'HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\Pelorix\Parameters\Sample' \
        Simulation_Period dword 0
    "$SAMPLE" 2>"$WORK/plxsample.log" &
    SAMPLE_PID=$!
    if [ -z "$missing" ]; then
        peer_listing
    fi
    if [ -z "$FAILURES" ]; then
        our_listing
    fi
    if [ -z "$FAILURES" ] && [ -z "$missing" ]; then
        compare_listings
    fi
    stop "the sample server" "$SAMPLE_PID" || fail "the sample server did not stop cleanly"
    SAMPLE_PID=
else
    fail "the sample server $SAMPLE or the client $BROWSE is not built"
fi

echo "Pelorix: stopping the service (SIGTERM)"
stop "the service" "$PID" || fail "the service did not stop cleanly"
PID=
echo "Pelorix: its status file:"
cat "$PELORIX_RUNDIR/pelorix.status"
[ "$(state)" = 1 ] || fail "the service's status file does not say it stopped"
if [ -n "$FAILURES" ]; then
    echo "Pelorix: the service's log:"
    cat "$WORK/pelorix.log"
    printf 'Pelorix: make run FAILED:\n%s' "$FAILURES"
    exit 1
fi
if [ -n "$missing" ]; then
    echo "Pelorix: done; the peer was left out ($missing), so there was no listing to compare"
else
    echo "Pelorix: done; the peer and our client agree and everything stopped cleanly"
fi
