# The benchmark against cat, iconv and sed on generated interchange files.
# It prints the table that the README shows; timings are not asserted.
set -euo pipefail
cmake --build build/linux -j"$Q418_JOBS" --target q418-cli q418-gen >/dev/null
bench/compare.sh build/linux 3
