#!/usr/bin/env bash
# zembralo --run with the dunning keys of [Tramesa]: PerNivell gives each unit the template of
# its level, NivellMinim leaves out units below a level, DiesMinims leaves out receipts younger
# than that many days on the letter date; bad values exit 2 and log nothing.
set -u
source "$(dirname "$0")/../support/checks.sh"
bash "$source_dir/scripts/make_sample.sh" "$build" "$tmp/root" >/dev/null 2>&1 ||
  { echo "make_sample.sh failed"; exit 1; }
run() {  # run <parameter lines>: the run as cron starts it; out, err and rc left behind
  printf '%s\n' "[Tramesa]" "$1" >"$tmp/p.ini"
  (cd "$tmp" && setsid env -i PATH=/usr/bin:/bin VAKROOT="$tmp/root/" VAKEXE="$tmp/root/EXE/" \
    VAKTMP="$tmp/root/TMP/" "$build/zembralo" --run "$tmp/p.ini" >"$tmp/out" 2>"$tmp/err" <&-)
  rc=$?
}
# The log's lines of run $1: "property unit level template receipts", one letter a line.
logged() {
  "$build/vakdata" export "$tmp/root/DADES/CartesV.dat" "$source_dir/sample/data/cartesv.layout" - |
    awk -F, -v run="$1" 'NR > 1 && $4 == run { print $1, $2, $7, $8, $14 }'
}
# Lines of `logged` output whose field $2 is not $3.
others() { awk -v field="$2" -v value="$3" '$field != value' <<<"$1" | grep -c ''; }

# Run 1: property 1 only, the typed template.
run $'Data=081226\nModel=RECCAT\nFinsAFinca=1'
check "first run: exit 0" test "$rc" -eq 0
first=$(logged 1)
check "first run: letters logged at level 1" test -n "$first" -a "$(others "$first" 3 1)" -eq 0

# Run 2 a day later, all properties, templates by level, level 2 or above: property 1's units
# only, each with its second reminder.
run $'Data=091226\nModel=RECCAT\nPerNivell=S\nNivellMinim=2'
check "minimum level 2: exit 0" test "$rc" -eq 0
second=$(logged 2)
check "minimum level 2: the units of the first run, no others" \
  test "$(cut -d' ' -f1,2 <<<"$second")" = "$(cut -d' ' -f1,2 <<<"$first")"
check "minimum level 2: level 2 with its template SEGCAT" \
  test "$(others "$second" 3 2)" -eq 0 -a "$(others "$second" 4 SEGCAT)" -eq 0

# Run 3, every level: property 1 at its final notice, the other properties' first reminders.
run $'Data=101226\nModel=RECCAT\nPerNivell=S'
third=$(logged 3)
check "templates by level: exit 0" test "$rc" -eq 0
check "templates by level: property 1 at level 3 with ULTCAT" \
  test "$(awk '$1 == 1 && ($3 != 3 || $4 != "ULTCAT")' <<<"$third" | grep -c '')" -eq 0 \
  -a "$(awk '$1 == 1' <<<"$third" | grep -c '')" -eq "$(grep -c '' <<<"$first")"
check "templates by level: other properties at level 1 with RECCAT" \
  test "$(awk '$1 != 1 && ($3 != 1 || $4 != "RECCAT")' <<<"$third" | grep -c '')" -eq 0 \
  -a "$(awk '$1 != 1' <<<"$third" | grep -c '')" -gt 0

# Run 4, the typed template and receipts at least a year old on 8 December 2026.
run $'Data=081226\nModel=RECCAT\nDiesMinims=365'
check "minimum age: exit 0" test "$rc" -eq 0
aged=$(logged 4)
dates() { tr ' ' '\n' <<<"$1" | grep -E '^[0-9]{8}-' | cut -c1-8; }
check "minimum age: every receipt logged is dated 8 December 2025 or before" \
  test -n "$aged" -a "$(dates "$aged" | awk '$1 > 20251208' | grep -c '')" -eq 0
check "minimum age: younger receipts were there to leave out" \
  test "$(dates "$third" | awk '$1 > 20251208' | grep -c '')" -gt 0
check "minimum age: the typed template at every level" test "$(others "$aged" 4 RECCAT)" -eq 0

for bad in DiesMinims=abc DiesMinims=-5 PerNivell=X NivellMinim=0 NivellMinim=1000; do
  run $'Data=111226\nModel=RECCAT\n'"$bad"
  check "$bad: exit 2, named on standard error, nothing logged" \
    test "$rc" -eq 2 -a "$(grep -c "$bad" "$tmp/err")" -gt 0 -a -z "$(logged 5)"
done
exit $((failures > 0))
