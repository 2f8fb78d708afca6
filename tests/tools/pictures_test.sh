#!/usr/bin/env bash
# The README's pictures are those of the current program: they were made from the golden print
# files as they are now (docs/pictures.sources), and scripts/make_pictures.sh makes them again.
set -u
source "$(dirname "$0")/../support/checks.sh"

check "the pictures were made from the current golden print files (run scripts/make_pictures.sh)" \
  bash -c "cd '$source_dir' && sha256sum --quiet -c docs/pictures.sources"
if command -v pdftoppm >/dev/null; then
  check "the script makes the pictures" bash "$source_dir/scripts/make_pictures.sh" "$build" "$tmp"
  for picture in letter labels labels_avery_l7160; do
    check "$picture.png is a page-sized PNG" \
      bash -c "file '$tmp/$picture.png' | grep -q 'PNG image data, 662 x 936'"
  done
fi
# --outlines draws the labels' edges and leaves the text where it was.
mkdir -p "$tmp/plain" "$tmp/outlined"
for kind in plain outlined; do
  cp "$source_dir/tests/golden/labels_avery_l7160.tmp" "$tmp/$kind/vakprint.tmp"
done
VAKTMP="$tmp/plain/" "$build/vakprint" --quiet
VAKTMP="$tmp/outlined/" "$build/vakprint" --quiet --outlines
if command -v pdftotext >/dev/null; then
  check "outlines: the words stand where they stood" \
    cmp -s <(pdftotext -bbox "$tmp/plain/vakprint.pdf" - | grep '<word') \
    <(pdftotext -bbox "$tmp/outlined/vakprint.pdf" - | grep '<word')
  check "outlines: the page looks otherwise" bash -c \
    "! cmp -s <(pdftoppm -gray -r 20 -f 1 -l 1 '$tmp/plain/vakprint.pdf') \
       <(pdftoppm -gray -r 20 -f 1 -l 1 '$tmp/outlined/vakprint.pdf')"
fi
exit $((failures > 0))
