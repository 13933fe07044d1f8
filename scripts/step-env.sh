# Sourced first by every step of scripts/test.d, so that a step also runs on
# its own (bash scripts/test.d/20-windows.sh): strict mode, the repository
# as the working folder, and the build's job count.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
: "${Q418_JOBS:=$(nproc)}"
export Q418_JOBS
