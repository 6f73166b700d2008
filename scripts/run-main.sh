#!/bin/sh
# The system's main job: the protocol service pelorix on the configuration
# shipped in config/, the sample server device plxsample on it, and the
# independent BACnet peer @bacnet-js/client, which finds the device and lists
# its objects with their names and present values. Then our client plxbrowse
# reads the same objects and properties through the service and lists them
# in the same layout; the two listings must agree line for line. Then the
# host stand-in brxhost loads the driver plug-in xdidriver.so against the
# same service and device, reads a handful of tags, writes the analog
# output at its priority tag and reads it back, and prints the tags' values
# beside the listing's; they must agree. Then everything stops. The exit
# status is 0 only when the listings and the driver's values agree and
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
BRXHOST="$BUILD/bin/brxhost"
PLUGIN="$BUILD/bin/xdidriver.so"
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

# The listing's column (2 name, 3 present-value) of an object's row,
# trimmed and without quotes.
listed() {
    awk -F ' [|] ' -v row="$1" -v col="$2" '
        { key = $1; sub(/ +$/, "", key) }
        key == row { v = $col; sub(/^ +/, "", v); sub(/ +$/, "", v)
                     sub(/^"/, "", v); sub(/"$/, "", v); print v; exit }' "$3"
}

# The value of the n-th answer of brxhost ("OK 0 VALUE"), without quotes.
answered() {
    sed -n "$1p" "$WORK/driver/replies.txt" | sed -e 's/^OK 0 //' -e 's/^"//' -e 's/"$//'
}

# Whether two values agree: numbers within a thousandth, texts exactly.
agree() {
    awk -v a="$1" -v b="$2" 'BEGIN {
        if (a ~ /^-?[0-9.]+$/ && b ~ /^-?[0-9.]+$/) { d = a - b; exit !(d < 0.001 && d > -0.001) }
        exit !(a == b) }'
}

# The driver plug-in in brxhost against the same service and device: a
# handful of tags read, the analog output written at its priority tag and
# read back, the values printed beside the listing's (and the written one
# beside what our client reads of it afterwards).
DRIVER_WRITE=42.5
driver_table() {
    mkdir "$WORK/driver"
    cp "$PLUGIN" "$WORK/driver/xdidriver.so"
    chmod 0700 "$WORK/driver/xdidriver.so"
    printf 'WHOISTIMEOUT 1\n' >"$WORK/driver/XDIBCN01.INT"
    cat >"$WORK/driver/host.cfg" <<CONFIG
tag AI1 type=3 driver=1 address=$DEVICE_INSTANCE.AI.1
tag AO1 type=3 driver=1 address=$DEVICE_INSTANCE.AO.1
tag AO1PR type=0 driver=1 address=$DEVICE_INSTANCE.AO.1.PR value=8
tag BO1 type=6 driver=1 address=$DEVICE_INSTANCE.BO.1
tag MV1 type=0 driver=1 address=$DEVICE_INSTANCE.MV.1
tag NAME type=7 driver=1 address=$DEVICE_INSTANCE.DV.$DEVICE_INSTANCE.ON
CONFIG
    cat >"$WORK/driver/script.txt" <<SCRIPT
coldstart
read AI1
read AO1
read BO1
read MV1
read NAME
write AO1 $DRIVER_WRITE
read AO1
endxdi
SCRIPT
    status=0
    "$BRXHOST" --workdir "$WORK/driver" --plugin "$WORK/driver/xdidriver.so" \
        --config "$WORK/driver/host.cfg" --script "$WORK/driver/script.txt" \
        --reply "$WORK/driver/replies.txt" >"$WORK/driver/brxhost.log" 2>&1 || status=$?
    if [ "$(sed -n 1p "$WORK/driver/replies.txt")" != "OK 0 parsed=6 rejected=0" ]; then
        cat "$WORK/driver/brxhost.log" "$WORK/driver/host-error.log" 2>/dev/null || true
        fail "the driver plug-in did not start and parse its tags in brxhost"
        return
    fi
    echo "Pelorix: the driver plug-in xdidriver.so in brxhost, beside the listing:"
    printf '%-6s | %-22s | %-22s | %s\n' tag address driver listing
    listing="$WORK/ours.txt"
    [ -s "$WORK/peer.txt" ] && listing="$WORK/peer.txt"
    n=2
    for row in "AI1|$DEVICE_INSTANCE.AI.1|analog-input 1|3" \
        "AO1|$DEVICE_INSTANCE.AO.1|analog-output 1|3" \
        "BO1|$DEVICE_INSTANCE.BO.1|binary-output 1|3" \
        "MV1|$DEVICE_INSTANCE.MV.1|multistate-value 1|3" \
        "NAME|$DEVICE_INSTANCE.DV.$DEVICE_INSTANCE.ON|device $DEVICE_INSTANCE|2" \
        "AO1|$DEVICE_INSTANCE.AO.1 (written)|written|0"; do
        tag=${row%%|*}
        rest=${row#*|}
        address=${rest%%|*}
        rest=${rest#*|}
        object=${rest%%|*}
        column=${rest#*|}
        if [ "$object" = written ]; then
            # What our client reads of the written object through the service.
            n=$((n + 1))
            want=$("$BROWSE" read "$DEVICE_INSTANCE" 1 1 85 2>/dev/null | sed -n 's/^value //p')
        else
            want=$(listed "$object" "$column" "$listing")
        fi
        got=$(answered "$n")
        printf '%-6s | %-22s | %-22s | %s\n' "$tag" "$address" "$got" "$want"
        agree "$got" "$want" || fail "the driver's $tag ($address) reads '$got', the listing '$want'"
        n=$((n + 1))
    done
    if [ "$status" -ne 0 ]; then
        cat "$WORK/driver/brxhost.log"
        fail "brxhost ended with exit status $status"
    elif ! grep -q "EndXdi CommMonitor stopped" "$WORK/driver/brxhost.log"; then
        fail "the driver plug-in did not stop cleanly"
    else
        echo "Pelorix: the driver plug-in stopped cleanly (EndXdi)"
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
    if [ -z "$FAILURES" ]; then
        if [ -x "$BRXHOST" ] && [ -f "$PLUGIN" ]; then
            driver_table
        else
            fail "brxhost or the driver plug-in $PLUGIN is not built"
        fi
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
    echo "Pelorix: done; the peer was left out ($missing), so only the driver plug-in's values were compared, with our client's listing"
else
    echo "Pelorix: done; the peer, our client and the driver plug-in agree and everything stopped cleanly"
fi
