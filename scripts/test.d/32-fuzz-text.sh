# The number texts and the codecs under libFuzzer (clang, ASan, UBSan) for a
# bounded time, once in the C locale (code page 1252) and once under
# ja_JP.UTF-8 (the double-byte code page 932); any fault fails the step.
set -euo pipefail
cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target fuzz_text -j"$Q418_JOBS"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
printf '1.5' >"$work/corpus/real"
printf -- ' -$FFFFFFFF' >"$work/corpus/hex"
printf '\xef\xbb\xbf\xe6\x97\xa5\r\n\x93\xfa' >"$work/corpus/bytes"
for locale in C ja_JP.UTF-8; do
  if ! LC_ALL=$locale TMPDIR="$work" build/fuzz/fuzz/fuzz_text -max_total_time="${Q418_FUZZ_TEXT_SECONDS:-20}" \
      -max_len=4096 -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$work/" \
      "$work/corpus" >"$work/log" 2>&1; then
    tail -n 60 "$work/log"
    mkdir -p build/fuzz/artifacts
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* build/fuzz/artifacts/ 2>/dev/null || true
    echo "fuzz_text found a fault under LC_ALL=$locale; inputs kept in build/fuzz/artifacts" >&2
    exit 1
  fi
  echo "LC_ALL=$locale: $(grep -E '^Done' "$work/log" || tail -n 1 "$work/log")"
done
