#!/usr/bin/env bash
# Installs the Debian packages of the lists named that are missing:
#   scripts/setup.sh [program] [tests]   program: packages.txt (the default), tests: packages-tests.txt
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
lists=()
for name in "${@:-program}"; do
  case $name in
    program) lists+=("$here/packages.txt") ;;
    tests) lists+=("$here/packages-tests.txt") ;;
    *) echo "setup.sh: unknown list '$name' (program or tests)" >&2; exit 2 ;;
  esac
done
missing=()
for list in "${lists[@]}"; do
  while read -r pkg || [ -n "$pkg" ]; do
    pkg=${pkg%%#*}; pkg=${pkg//[[:space:]]/}
    [ -n "$pkg" ] || continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done < "$list"
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root, then run this again:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
