#!/usr/bin/env bash
# The Debian package as a user gets it: scripts/package.sh makes it from this build, lintian
# finds no error in it, its computed dependencies hold the CUPS client library and not the
# server, and the programs unpacked (dpkg-deb -x) into a temporary root work from there: their
# version, the spooler turning a print file into a PDF, and the program started in a terminal
# on a sample installation made from the unpacked share directory, left with Esc.
# Usage: package_test.sh <build-dir> <source-dir>
set -u
build=${1:?usage: package_test.sh <build-dir> <source-dir>}
source_dir=${2:?usage: package_test.sh <build-dir> <source-dir>}
build=$(cd "$build" && pwd)
source_dir=$(cd "$source_dir" && pwd)
for tool in dpkg-shlibdeps lintian tmux pdftotext; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "FAIL: $tool is not installed (scripts/setup.sh packages test)" >&2; exit 1; }
done
# shellcheck source=../terminal/tmux_lib.sh
source "$source_dir/tests/terminal/tmux_lib.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

package=$("$source_dir/scripts/package.sh" --from "$build" "$work/out") || {
  echo "FAIL: scripts/package.sh failed" >&2
  exit 1
}
[ "$(basename "$package")" = "zembralo_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "the package is named $(basename "$package")"

# lintian: no error; what it warns of is shown.
lintian_out=$(lintian --fail-on error "$package" 2>&1) || fail "lintian: $lintian_out"
grep '^W:' <<<"$lintian_out" >&2

depends=$(dpkg-deb -f "$package" Depends)
grep -q 'libcups2' <<<"$depends" || fail "the dependencies lack the CUPS client library: $depends"
grep -qE '(^|[ ,])cups(-daemon)?([ ,(]|$)' <<<"$depends" && fail "the package depends on the CUPS server: $depends"
grep -q 'fonts-dejavu-core' <<<"$depends" || fail "the dependencies lack the spooler's font: $depends"
grep -q 'no-manual-page' <<<"$lintian_out" && fail "a program has no manual page: $lintian_out"

root=$work/root
dpkg-deb -x "$package" "$root" || fail "dpkg-deb -x failed"
bin=$root/usr/bin
share=$root/usr/share/zembralo
for program in zembralo vakdata vakprint vakhelp; do
  [ "$("$bin/$program" --version 2>&1)" = "$program $version" ] ||
    fail "$program --version says \"$("$bin/$program" --version 2>&1)\""
done
for page in man1/zembralo.1 man1/vakdata.1 man1/vakprint.1 man1/vakhelp.1 man1/zembralo-start.1 \
  man5/zembralo.5; do
  [ -s "$root/usr/share/man/$page.gz" ] || fail "the package lacks the page $page"
done

# The spooler of the package: a print file to a PDF.
mkdir -p "$work/print"
printf 'DEVICEPDF\r\nPAGE 66 \r\n 10 ,Bon dia des del paquet, 1 \r\n' >"$work/print/vakprint.tmp"
VAKTMP=$work/print/ "$bin/vakprint" >"$work/print.out" 2>&1 || fail "vakprint failed: $(cat "$work/print.out")"
grep -q "Bon dia des del paquet" <<<"$(pdftotext "$work/print/vakprint.pdf" - 2>/dev/null)" ||
  fail "the PDF lacks the printed line"

# The program of the package on a sample made from the package's own files only.
sample=$work/sample
if "$source_dir/scripts/make_sample.sh" "$bin" "$sample" "$share" >"$work/sample.log" 2>&1; then
  command="cd $(printf %q "$work") && env TERM=xterm-256color LANG=C.UTF-8 PATH=/usr/bin:/bin"
  command+=" VAKROOT=$(printf %q "$sample/") VAKEXE=$(printf %q "$sample/EXE/")"
  command+=" VAKTMP=$(printf %q "$sample/TMP/") $(printf %q "$bin/zembralo")"
  command+=" 2>$(printf %q "$work/run.err"); echo exit=\$? >$(printf %q "$work/run.status")"
  command+="; stty -a >$(printf %q "$work/run.stty"); sleep 60"
  new_session run 80x25 "$command" || fail "tmux did not start"
  if wait_for_screen run "Etiquetes per pàgina"; then
    tm send-keys -t run Escape
    check_given_back run 0
  else
    fail "the packaged program showed no parameter screen: $(screen_of run) $(cat "$work/run.err")"
  fi
else
  fail "no sample from the unpacked share directory: $(cat "$work/sample.log")"
fi

if [ "$failures" -gt 0 ]; then
  echo "package_test: $failures check(s) failed" >&2
  exit 1
fi
echo "package_test: $(basename "$package") passes lintian and works unpacked"
