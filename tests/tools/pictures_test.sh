#!/usr/bin/env bash
# The README's pictures are those of the current program: they were made from the golden print
# files as they are now (docs/pictures.sources), and scripts/make_pictures.sh makes them again.
set -u
build="$1"
source_dir="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
check() {  # check <description> <condition...>
  local what="$1"; shift
  if "$@"; then echo "ok   - $what"; else echo "FAIL - $what"; failures=$((failures + 1)); fi
}

check "the pictures were made from the current golden print files (run scripts/make_pictures.sh)" \
  bash -c "cd '$source_dir' && sha256sum --quiet -c docs/pictures.sources"
if command -v pdftoppm >/dev/null; then
  check "the script makes both pictures" bash "$source_dir/scripts/make_pictures.sh" "$build" "$tmp"
  for picture in letter labels; do
    check "$picture.png is a page-sized PNG" \
      bash -c "file '$tmp/$picture.png' | grep -q 'PNG image data, 662 x 936'"
  done
fi
exit $((failures > 0))
