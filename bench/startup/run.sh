#!/usr/bin/env bash
# Start-up time to the first painted frame and peak memory of the program
# against a minimal Qt window of the same size, in turns in one run, on a
# fresh X server (Xvfb); then a step (right arrow key to the repainted
# frame) with the example song open against a window that changes one
# label's text on a key press. Prints medians and the ratios; target: at
# most 1.3 on all three.
# Usage: bench/startup/run.sh [BUILD_DIR] [ROUNDS] [STEP_RUNS]
# STEP_RUNS (default 5): fresh starts of each program for the steps, 12
# presses each.
set -euo pipefail
build=${1:-build/default}
rounds=${2:-15}
step_runs=${3:-5}
dir=$build/bench/startup
song=$(realpath "$(dirname "$0")/../../assets/beispiel.mid")
for f in bench_startup bench_startup_app bench_startup_minimal bench_startup_label; do
  [ -x "$dir/$f" ] || { echo "erst bauen: $dir/$f fehlt" >&2; exit 1; }
done
# The benchmark's own folder has no skin files beside the programs.
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1024x768x24" \
  "$dir/bench_startup" "$(realpath "$dir/bench_startup_app")" "$(realpath "$dir/bench_startup_minimal")" "$rounds" \
  "$(realpath "$dir/bench_startup_label")" "$song" "$step_runs"
