#!/usr/bin/env bash
# Installs what the build and the tests need on Debian or Ubuntu, when it is
# missing, and generates the locales the tests switch between.
set -euo pipefail

packages=(
  cmake make g++ googletest libbenchmark-dev
  clang libclang-rt-dev
  g++-mingw-w64-x86-64-posix wine wine64
  qt6-base-dev libx11-dev libxfixes-dev libsm-dev libice-dev
  xvfb xauth xdotool x11-utils imagemagick fonts-ipafont-gothic
  locales time unzip bc unicode-data
)
locales_needed=(en_US.UTF-8 de_DE.UTF-8 fr_FR.UTF-8 tr_TR.UTF-8 ja_JP.UTF-8)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  # With the recommended packages: Wine and Xvfb need some of them (fonts,
  # xauth) at run time.
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

have_locales=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
gen=0
for l in "${locales_needed[@]}"; do
  key=$(echo "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  if ! grep -qx "$key" <<<"$have_locales"; then
    as_root sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    gen=1
  fi
done
if [ "$gen" -eq 1 ]; then
  as_root locale-gen >/dev/null
fi
