#!/bin/sh
# The system's main job: starts the protocol service pelorix on the
# configuration shipped in config/, shows that it runs, and stops it. The
# service runs inside a network namespace of its own when the machine allows
# one; otherwise on 127.0.0.1, where its broadcasts stay on the loopback
# network as well.
set -e
BUILD=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PELORIX="$BUILD/bin/pelorix"

if [ -z "$PELORIX_RUN_INSIDE" ] && unshare -rn true 2>/dev/null; then
    echo "Pelorix: running inside a network namespace of its own"
    exec env PELORIX_RUN_INSIDE=1 unshare -rn sh -c \
        'ip link set lo up && exec "$0" "$1"' "$0" "$BUILD"
fi

WORK=$(mktemp -d)
PID=
cleanup() {
    [ -n "$PID" ] && kill -KILL "$PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

mkdir "$WORK/run"
cp "$ROOT/config/pelorix.reg" "$WORK/pelorix.reg"
export PELORIX_REGISTRY="$WORK/pelorix.reg" PELORIX_RUNDIR="$WORK/run"
unset NOTIFY_SOCKET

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

echo "Pelorix: starting $PELORIX with config/pelorix.reg"
"$PELORIX" 2>"$WORK/pelorix.log" &
PID=$!
if ! wait_state 4; then
    echo "Pelorix: the service did not reach the running state; its log:"
    cat "$WORK/pelorix.log"
    exit 1
fi
echo "Pelorix: the service runs (pid $PID); its status file:"
cat "$PELORIX_RUNDIR/pelorix.status"
echo "Pelorix: the pipe of the libraries and the files in the run directory:"
ls -l "$PELORIX_RUNDIR"
echo "Pelorix: the service's log so far:"
cat "$WORK/pelorix.log"

echo "Pelorix: stopping the service (SIGTERM)"
kill -TERM "$PID"
status=0
wait "$PID" || status=$?
PID=
echo "Pelorix: the service ended with exit status $status; its status file:"
cat "$PELORIX_RUNDIR/pelorix.status"
[ "$status" -eq 0 ] && [ "$(state)" = 1 ]
