# The number texts and the codecs under libFuzzer (clang, ASan, UBSan) for a
# bounded time, once in the C locale (code page 1252) and once under
# ja_JP.UTF-8 (the double-byte code page 932); any fault fails the step.
source "$(dirname "$0")/../step-env.sh"
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
printf '1.5' >"$seeds/real"
printf -- ' -$FFFFFFFF' >"$seeds/hex"
printf '\xef\xbb\xbf\xe6\x97\xa5\r\n\x93\xfa' >"$seeds/bytes"
for locale in C ja_JP.UTF-8; do
  LC_ALL=$locale scripts/fuzz-run.sh fuzz_text "$seeds" "${Q418_FUZZ_TEXT_SECONDS:-20}" 4096
done
