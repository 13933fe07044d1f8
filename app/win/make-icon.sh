#!/usr/bin/env bash
# Draws the program's icon (q418.ico: 16, 32 and 48 pixels) with ImageMagick:
# a money-green tile with a text line before and after a replacement arrow.
# The icon is kept in the tree; run this only to change it.
set -euo pipefail
out=${1:-$(dirname "$0")/q418.ico}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for s in 16 32 48; do
  k=$(awk -v s="$s" 'BEGIN { print s / 32 }')
  px() { awk -v k="$k" -v v="$1" 'BEGIN { printf "%d", v * k + 0.5 }'; }
  convert -size "${s}x${s}" xc:none \
    -fill 'rgb(192,220,192)' -stroke 'rgb(40,90,40)' -strokewidth 1 \
    -draw "roundrectangle 0,0 $((s - 1)),$((s - 1)) $(px 5),$(px 5)" \
    -stroke none -fill white \
    -draw "rectangle $(px 4),$(px 5) $(px 27),$(px 12)" \
    -draw "rectangle $(px 4),$(px 20) $(px 27),$(px 27)" \
    -fill 'rgb(40,40,40)' \
    -draw "rectangle $(px 6),$(px 7) $(px 14),$(px 10)" \
    -fill 'rgb(200,40,40)' \
    -draw "rectangle $(px 6),$(px 22) $(px 14),$(px 25)" \
    -fill 'rgb(40,90,40)' \
    -draw "polygon $(px 18),$(px 13) $(px 24),$(px 13) $(px 21),$(px 19)" \
    -define png:format=png32 "$tmp/$s.png"
done
convert "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" "$out"
