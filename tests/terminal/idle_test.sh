#!/usr/bin/env bash
# The program idle on the parameter screen of a real terminal (a private tmux server) wakes
# only for input: over 10 s it makes fewer than 20 voluntary context switches, counted from
# /proc. Prints the figure (switches and processor ticks).
# Usage: idle_test.sh <build-dir> <source-dir>
set -u

build=${1:?usage: idle_test.sh <build-dir> <source-dir>}
source_dir=${2:?usage: idle_test.sh <build-dir> <source-dir>}
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIPPED: tmux is not installed"
  exit 0
fi
build=$(cd "$build" && pwd)
source_dir=$(cd "$source_dir" && pwd)

# shellcheck source=tmux_lib.sh
source "$(dirname "$0")/tmux_lib.sh"

root=$work/root
"$source_dir/scripts/make_sample.sh" "$build" "$root" >/dev/null || { echo "FAIL: no sample"; exit 1; }
command="cd $(printf %q "$root") && exec env TERM=xterm-256color LANG=C.UTF-8 VAKROOT=$(printf %q "$root/")"
command+=" VAKEXE=$(printf %q "$root/EXE/") VAKTMP=$(printf %q "$root/TMP/") $(printf %q "$build/zembralo")"
new_session idle 80x25 "$command" || { echo "FAIL: tmux did not start"; exit 1; }
wait_for_screen idle "Etiquetes per pàgina" || { echo "FAIL: no parameter screen: $(screen_of idle)"; exit 1; }
pid=$(tm display -p -t idle '#{pane_pid}')
sleep 1  # the first drawing done

switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status"; }
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
switches_before=$(switches)
ticks_before=$(ticks)
sleep 10
switches_after=$(switches)
ticks_after=$(ticks)
woken=$((switches_after - switches_before))
busy=$((ticks_after - ticks_before))
echo "idle 10 s on the parameter screen: $woken voluntary context switches, $busy ticks of processor"
[ "$woken" -lt 20 ] || fail "the idle program woke $woken times in 10 s"

# Still answering: Esc leaves.
tm send-keys -t idle Escape
for _ in $(seq 50); do [ -d "/proc/$pid" ] || break; sleep 0.1; done
[ -d "/proc/$pid" ] && fail "Esc did not end the program"
exit $((failures > 0))
