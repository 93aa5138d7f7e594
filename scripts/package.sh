#!/usr/bin/env bash
# Installs what is missing, builds what the Debian package holds (the default preset, build/)
# and makes the package with CPack: build/package/miradel_<version>_<arch>.deb, installed with
#   sudo apt install ./build/package/miradel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh default miradel miradel-ctl miradel-import miradel-db miradel-tariff \
    miradel-link miradel-frames miradel-kabsim miradel-lcdsim miradel-emu-m130f \
    miradel-emu-m114f miradel_package_files
(cd build && cpack -G DEB)
