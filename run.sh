#!/bin/bash
# Installs what is missing, builds, and starts Quindaro with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/tools/setup.sh"
exec "$root/build/qd" "$@"
