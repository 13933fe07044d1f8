# The benchmark against cat, iconv and sed on generated interchange files.
# It prints the table that the README shows; timings are not asserted.
source "$(dirname "$0")/../step-env.sh"
cmake --preset linux >/dev/null
cmake --build build/linux -j"$Q418_JOBS" --target q418-cli q418-gen >/dev/null
bench/compare.sh build/linux 3
