#!/bin/sh
# The system's main job, as far as it is built: shows what runs and says what
# is not there yet.
set -e
BUILD=${1:-build}
echo "Pelorix: built programs in $BUILD/bin:"
ls "$BUILD/bin" 2>/dev/null || true
echo "The protocol service is not built yet; nothing else to run."
