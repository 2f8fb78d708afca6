#!/usr/bin/env bash
# zembralo --run as cron runs it: no terminal, no TERM, standard input closed. The letters of
# the sample are byte for byte those of the same parameters typed on the screen (the golden
# run the scripted-console test also matches); each exit code with its reason.
set -u
source "$(dirname "$0")/../support/checks.sh"
bash "$source_dir/scripts/make_sample.sh" "$build" "$tmp/root" >/dev/null 2>&1 ||
  { echo "make_sample.sh failed"; exit 1; }
# run <parameter lines> [options]: the run as cron starts it; out, err and rc left behind.
run() {
  local lines="$1"; shift
  printf '%s\n' "[Tramesa]" "$lines" >"$tmp/p.ini"
  (cd "$tmp" && setsid env -i PATH=/usr/bin:/bin VAKROOT="$tmp/root/" VAKEXE="${exe:-$tmp/root/EXE/}" \
    VAKTMP="$tmp/root/TMP/" "$build/zembralo" --run "$tmp/p.ini" "$@" >"$tmp/out" 2>"$tmp/err" <&-)
  rc=$?
}

run $'Data=081226\nModel=reccat'
check "letters: exit 0" test "$rc" -eq 0
check "letters: the print file is the screen run's" \
  cmp -s "$tmp/root/TMP/vakprint.tmp" "$source_dir/tests/golden/letters_cat.tmp"
check "letters: the summary on standard output" grep -q "^CARTES ESCRITES: 52, UNITATS: 52" "$tmp/out"
check "letters: the run's number in the log" grep -q "PÀGINES: 52, TRAMESA NÚM. 1\." "$tmp/out"
check "letters: where the spooler put them" grep -q "DESAT A .*vakprint.pdf" "$tmp/out"
check "letters: nothing on standard error" test ! -s "$tmp/err"
check "letters: the log names the account, though no login variable is set" \
  grep -q ",PDF,$(id -un)," <("$build/vakdata" export "$tmp/root/DADES/CartesV.dat" \
    "$source_dir/sample/data/cartesv.layout" -)

run $'Data=081226\nDesDeFinca=900\nSortida=E' --json
check "nothing selected: exit 0" test "$rc" -eq 0
check "nothing selected: an empty report as JSON, not logged" \
  grep -q '^{"kind":"labels","run":0,"units":\[\],' "$tmp/out"

run $'Data=081226\nSortida=E\nFinsAFinca=1' --json
cp "$tmp/root/TMP/vakprint.tmp" "$tmp/from1.tmp"
cp "$tmp/out" "$tmp/from1.json"
run $'Data=081226\nSortida=E\nFinsAFinca=1\nPrimeraEtiqueta=3' --json
check "labels from the third: exit 0" test "$rc" -eq 0
check "labels from the third: logged as the third run" grep -q '^{"kind":"labels","run":3,' "$tmp/out"
check "labels from the third: the same units" \
  test "$(grep -o '"units":\[[^]]*\]' "$tmp/out")" = "$(grep -o '"units":\[[^]]*\]' "$tmp/from1.json")"
# Two across, the third label begins the second row: the first row's nine lines stay blank.
check "labels from the third: one row of blank labels more before the first address" \
  test "$(grep -c '' "$tmp/root/TMP/vakprint.tmp")" -gt "$(grep -c '' "$tmp/from1.tmp")"

cp "$tmp/root/Nera.ini" "$tmp/Nera.ini.kept"
printf '[Etiquetes]\r\nFull=Avery L7163\r\n' >>"$tmp/root/Nera.ini"
run $'Data=081226\nSortida=E\nFinsAFinca=1'
check "labels on the installation's sheet: exit 0" test "$rc" -eq 0
check "labels on the installation's sheet: the print file names it, seven rows a sheet" \
  grep -q '^\*ETIQUETES .* 2x7 Avery L7163' "$tmp/root/TMP/vakprint.tmp"
cp "$tmp/Nera.ini.kept" "$tmp/root/Nera.ini"

run $'Model=RECCAT\nMinimRebuts=50\nMaximRebuts=2'
check "crossed limits: exit 2" test "$rc" -eq 2
check "crossed limits: the keys named on standard error" grep -q "MinimRebuts > MaximRebuts" "$tmp/err"
run $'Model=RECCAT\nEtiquetesPerPagina=15\nSortida=E'
check "odd labels a page: exit 2 with the screen's message" \
  grep -q "LES ETIQUETES PER PÀGINA HAN DE SER DIVISIBLES PER 2" "$tmp/err"
run $'Model=RECCAT\nSortida=E\nPrimeraEtiqueta=17'
check "a first label past the page's sixteen: exit 2 with the screen's message" \
  grep -q "LA PRIMERA ETIQUETA HA DE SER COM A MÀXIM 16" "$tmp/err"
run $'Data=310299'
check "a date the screen refuses: exit 2" test "$rc" -eq 2

# The letters' run printed again after the label runs: its print file byte for byte, and its
# number and where the spooler put it on standard output.
reprint() {
  (cd "$tmp" && setsid env -i PATH=/usr/bin:/bin VAKROOT="$tmp/root/" VAKEXE="$tmp/root/EXE/" \
    VAKTMP="$tmp/root/TMP/" "$build/zembralo" --reprint "$1" >"$tmp/out" 2>"$tmp/err" <&-)
  rc=$?
}
reprint 1
check "reprint: exit 0" test "$rc" -eq 0
check "reprint: the letters' print file again" \
  cmp -s "$tmp/root/TMP/vakprint.tmp" "$source_dir/tests/golden/letters_cat.tmp"
check "reprint: the run's number and where it went" \
  grep -q "^TRAMESA NÚM. 1. DESAT A .*vakprint.pdf" "$tmp/out"
reprint 99
check "reprint of a run not kept: exit 1" test "$rc" -eq 1
check "reprint of a run not kept: said" grep -q "NO HI HA CAP TRAMESA DESADA AMB EL NÚMERO 99" "$tmp/err"

exe="$tmp/nowhere/" run $'Model=RECCAT'
check "no spooler: exit 1" test "$rc" -eq 1
check "no spooler: the summary says the printing failed" grep -q "LA IMPRESSIÓ HA FALLAT" "$tmp/out"

# Another process holds the units' file whole (as an exclusive open does): the run waits the
# seconds EsperaBloqueig gives, then fails without printing or logging anything.
logged() { "$build/vakdata" export "$tmp/root/DADES/CartesV.dat" "$source_dir/sample/data/cartesv.layout" - | grep -c ''; }
before=$(logged)
rm -f "$tmp/root/TMP/vakprint.res" "$tmp/root/TMP/vakprint.tmp"
lock="$tmp/root/DADES/DepartaV.dat.lck"
(exec 9<"$lock" && flock -x 9 && exec sleep 30) &
holder=$!  # the lock goes with the sleep that holds it
# On a loaded machine the holder may take a while to get it.
for _ in $(seq 100); do flock -n -x "$lock" true || break; sleep 0.1; done
run $'Data=081226\nModel=reccat\nEsperaBloqueig=1'
kill "$holder"
check "a file locked elsewhere: exit 1" test "$rc" -eq 1
check "a file locked elsewhere: named on standard error" \
  grep -q "FITXER BLOQUEJAT PER UN ALTRE PROCÉS: .*DepartaV.dat" "$tmp/err"
check "a file locked elsewhere: nothing for the spooler" test ! -e "$tmp/root/TMP/vakprint.res"
check "a file locked elsewhere: nothing logged" test "$(logged)" -eq "$before"
run $'Model=RECCAT\nEsperaBloqueig=soon'
check "a lock wait that is no number of seconds: exit 2" test "$rc" -eq 2

rm -f "$tmp/root/DADES/CobramV.dat"
run $'Model=RECCAT'
check "a data file missing: exit 1" test "$rc" -eq 1
check "a data file missing: named" grep -q "CobramV.dat" "$tmp/err"

(setsid env -i "$build/zembralo" --run "$tmp/none.ini" >/dev/null 2>&1 <&-)
check "a parameter file that cannot be read: exit 2" test $? -eq 2
exit $((failures > 0))
