# The build without worker threads (Q418_THREADS OFF): every step of the
# document on the calling thread. Its unit tests, the quick ones only: the
# long sweeps add nothing the threaded build does not cover.
source "$(dirname "$0")/../step-env.sh"
cmake --preset nothreads >/dev/null
cmake --build build/nothreads -j"$Q418_JOBS"
ctest --test-dir build/nothreads --output-on-failure -LE slow -j"$Q418_JOBS"
