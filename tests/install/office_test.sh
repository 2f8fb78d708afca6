#!/usr/bin/env bash
# An office set up from the installed tree (cmake --install into a temporary prefix) as the
# README's "Setting up an office" says: the portfolio comes as unload files of the earlier
# record manager (made here from the sample's CSV), "vakdata init --group" makes the
# installation, "vakdata load" fills it, and two operators start zembralo-start in two
# terminals (a private tmux server) and run letters at the same time. As root the operators are
# two real accounts of the office's group (useradd); otherwise two processes of this account
# with two state directories. Checked: each operator's own PDF with every letter and the
# office's letterhead, work directories apart, the data files unchanged; the unload round trip
# byte-identical; bad unload files refused with record number and offset, nothing added.
# Usage: office_test.sh <build-dir> <source-dir>
set -u

build=${1:?usage: office_test.sh <build-dir> <source-dir>}
source_dir=${2:?usage: office_test.sh <build-dir> <source-dir>}
for tool in tmux pdftotext cmake; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIPPED: $tool is not installed"; exit 0; }
done
build=$(cd "$build" && pwd)
source_dir=$(cd "$source_dir" && pwd)

# shellcheck source=../terminal/tmux_lib.sh
source "$source_dir/tests/terminal/tmux_lib.sh"
chmod 755 "$work"
files=(Textos FinquesV DepartaV CobramV)

# ---- The installed tree ----
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { echo "FAIL: cmake --install: $(tail -3 "$work/install.log")"; exit 1; }
bin=$prefix/bin
[ -x "$bin/zembralo-start" ] || { echo "FAIL: zembralo-start is not installed"; exit 1; }

# ---- The portfolio as unload files ----
"$source_dir/scripts/make_sample.sh" "$build" "$work/old" >/dev/null 2>&1 ||
  { echo "FAIL: the portfolio was not made"; exit 1; }
mkdir -p "$work/unload" "$work/again"
for name in "${files[@]}"; do
  "$bin/vakdata" unload "$work/old/DADES/$name.dat" "$work/unload/$name.unl" >/dev/null ||
    fail "unload of the portfolio's $name"
done

# ---- Group and operators ----
if [ "$(id -u)" = 0 ] && command -v useradd >/dev/null && command -v runuser >/dev/null; then
  accounts=yes
  group=zemoffice$$
  operators=(zemop1$$ zemop2$$)
  groupadd "$group" || { echo "FAIL: groupadd"; exit 1; }
  for op in "${operators[@]}"; do
    useradd -M -d "$work/home-$op" -g "$group" -s /bin/sh "$op" || fail "useradd $op"
    mkdir -p "$work/home-$op"
    chown "$op:$group" "$work/home-$op"
  done
  remove_accounts() {
    for op in "${operators[@]}"; do userdel "$op" >/dev/null 2>&1; done
    groupdel "$group" >/dev/null 2>&1
  }
  trap 'cleanup; remove_accounts' EXIT
  init_options=(--group "$group")
  echo "operators: two accounts ($(printf '%s ' "${operators[@]}")) of group $group"
else
  accounts=no
  operators=(op1 op2)
  init_options=()
  echo "operators: two processes of this account with two state directories (not root)"
fi

# ---- init and load ----
office=$work/office
(umask 002 && "$bin/vakdata" init "${init_options[@]}" "$office") >"$work/init.log" 2>&1 ||
  fail "init: $(tail -3 "$work/init.log")"
"$bin/vakdata" init "$office" >/dev/null 2>&1
[ $? -eq 1 ] || fail "a second init over the installation was not refused with exit 1"
for name in "${files[@]}"; do
  "$bin/vakdata" load "$office/DADES/$name.dat" "$work/unload/$name.unl" >/dev/null ||
    fail "load of $name"
  "$bin/vakdata" unload "$office/DADES/$name.dat" "$work/again/$name.unl" >/dev/null
  cmp -s "$work/unload/$name.unl" "$work/again/$name.unl" ||
    fail "$name: unload -> load -> unload is not byte-identical"
done

# Bad unload files: refused with the record and offset, nothing added.
good=$work/unload/FinquesV.unl
length=$(head -c 12 "$good" | cut -d, -f1)
first=$((${#length} + 1 + length + 2))  # bytes of the first record
bad_case() {  # bad_case <name> <expected message>: loads $work/bad-<name>.unl
  local name=$1 expected=$2
  "$bin/vakdata" load "$office/DADES/FinquesV.dat" "$work/bad-$name.unl" >/dev/null 2>"$work/bad.err"
  [ $? -eq 1 ] || fail "bad unload ($name): not refused with exit 1"
  grep -qF -- "$expected" "$work/bad.err" || fail "bad unload ($name): $(cat "$work/bad.err")"
  "$bin/vakdata" unload "$office/DADES/FinquesV.dat" "$work/after.unl" >/dev/null
  cmp -s "$work/after.unl" "$work/again/FinquesV.unl" || fail "bad unload ($name): records added"
}
{ head -c "$first" "$good"; printf '%s,' $((length - 1)); head -c $((length - 1)) /dev/zero; printf '\r\n'; } >"$work/bad-length.unl"
bad_case length "record 2, byte offset $first: a record of $((length - 1)) bytes"
{ head -c "$first" "$good"; printf 'x%s,' "$length"; } >"$work/bad-number.unl"
bad_case number "record 2, byte offset $first: the length is not a number"
{ head -c $((first - 2)) "$good"; printf 'ab'; } >"$work/bad-crlf.unl"
bad_case crlf "record 1, byte offset $((first - 2)): CR LF missing"
head -c $((first + 20)) "$good" >"$work/bad-cut.unl"
bad_case cut "record 2, byte offset $first: the record is cut short"

# The office's letterhead.
sed -i 's/^MEM1=\r$/MEM1=Oficina de Proves, S.L.\r/' "$office/Nera.ini"

# ---- Two operators at once ----
start_operator() {  # start_operator <index>
  local op=${operators[$1]} command
  if [ "$accounts" = yes ]; then
    command="runuser -u $op -- env -i HOME=$work/home-$op PATH=/usr/bin:/bin TERM=xterm-256color"
    command+=" LANG=C.UTF-8 sh -c 'umask 002; exec $bin/zembralo-start $office'"
  else
    command="env -u VAKROOT -u VAKEXE -u VAKTMP HOME=$work/home-$op TERM=xterm-256color"
    command+=" LANG=C.UTF-8 sh -c 'umask 002; exec $bin/zembralo-start $office'"
  fi
  command+=" 2>$work/$op.err; echo exit=\$? >$work/$op.status; stty -a >$work/$op.stty; sleep 60"
  new_session "$op" 80x25 "$command"
}
work_of() { echo "$work/home-${operators[$1]}/.local/state/zembralo/$(printf '%s' "$office" | sed 's|^/||; s|/|_|g')"; }
keys() {
  local name=$1
  shift
  for key in "$@"; do tm send-keys -t "$name" "$key"; sleep 0.1; done
}

# The parameter screen's field count stands on its window line (",0,2,3,23,78").
fields=$(grep -a -o '^[0-9]*,0,2,3,23,78' "$office/FORMS/ZEMBRALO.QFM" | cut -d, -f1)
for name in "${files[@]}"; do "$bin/vakdata" unload "$office/DADES/$name.dat" "$work/before-$name.unl" >/dev/null; done
for i in 0 1; do start_operator "$i" || fail "operator $i did not start"; done
for i in 0 1; do
  wait_for_screen "${operators[$i]}" "Etiquetes per pàgina" ||
    fail "operator $i: no parameter screen: $(screen_of "${operators[$i]}") $(cat "$work/${operators[$i]}.err")"
  keys "${operators[$i]}" Enter R E C C A T Enter
  # Every field after the template, as the form has them, up to the confirmation.
  for _ in $(seq $((fields - 2))); do keys "${operators[$i]}" Enter; done
  wait_for_screen "${operators[$i]}" "Es fa la tramesa?" || fail "operator $i: no confirmation"
done
# Both runs confirmed together.
tm send-keys -t "${operators[0]}" S Enter
tm send-keys -t "${operators[1]}" S Enter
for i in 0 1; do
  pdf="$(work_of "$i")/vakprint.pdf"
  for _ in $(seq 600); do [ -s "$pdf" ] && break; sleep 0.1; done
  # The run's summary, closed by a key, then the parameter screen again.
  wait_for_screen "${operators[$i]}" "CARTES ESCRITES: " || fail "operator $i: no summary"
  tm send-keys -t "${operators[$i]}" Enter
  wait_for_screen "${operators[$i]}" "Data de les cartes" || fail "operator $i: the screen did not come back"
  sleep 0.3
  tm send-keys -t "${operators[$i]}" Escape
  check_given_back "${operators[$i]}" 0
  letters=$(pdftotext -layout "$pdf" - 2>/dev/null)
  count=$(grep -c "Recordatori de pagament" <<<"$letters")
  [ "$count" -ge 20 ] || fail "operator $i: $count letters in $pdf"
  grep -q "Oficina de Proves, S.L." <<<"$letters" || fail "operator $i: no office letterhead"
  echo "operator $i: $count letters in $pdf"
  [ "$(stat -c %a "$(work_of "$i")")" = 700 ] || fail "operator $i: the work directory is not private"
  if [ "$accounts" = yes ]; then
    [ "$(stat -c %U "$pdf")" = "${operators[$i]}" ] || fail "operator $i: the PDF is not the operator's"
  fi
done
[ "$(work_of 0)" != "$(work_of 1)" ] || fail "the operators share a work directory"
if ls "$office/TMP" | grep -q -e merge.tmp -e vakprint; then
  fail "work files written into the installation"
fi
for name in "${files[@]}"; do
  "$bin/vakdata" unload "$office/DADES/$name.dat" "$work/after-$name.unl" >/dev/null
  cmp -s "$work/before-$name.unl" "$work/after-$name.unl" || fail "$name changed by the runs"
done
exit $((failures > 0))
