#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent: when all packages are
# present it only checks them and returns.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config
  binutils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3-dev python3-pytest
  shiboken2 libshiboken2-dev libpyside2-dev qtbase5-dev python3-pyside2.qtcore
  libclang-common-14-dev
  clang libclang-rt-14-dev llvm
  clang-format-14 clang-tidy-14
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >/dev/null
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "setup: all packages present"
fi
