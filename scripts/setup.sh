#!/usr/bin/env bash
# Installs the Debian packages Korva needs to build and run. With --tests,
# also what its tests need: GoogleTest, RapidCheck and Google Benchmark, the sqlite3
# shell, Xvfb, socat, Network UPS Tools (to check the UPS simulator
# against), Chromium, Node.js with npm, and the npm packages of the web
# pages' tests.
set -euo pipefail
tests=0
[ "${1:-}" = "--tests" ] && tests=1
packages=(
  build-essential cmake ninja-build pkg-config lld
  qt6-base-dev qt6-serialport-dev libgl-dev libsqlite3-dev
  fonts-dejavu-core fonts-noto-cjk xdg-utils
)
if [ "$tests" -eq 1 ]; then
  packages+=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev librapidcheck-dev sqlite3
    xvfb xauth socat nut-server chromium
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js and npm run the web pages' tests; a machine that has them from
# elsewhere (a newer Node.js with its own npm) keeps them.
if [ "$tests" -eq 1 ] && { ! command -v node >/dev/null || ! command -v npm >/dev/null; }; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
[ "$tests" -eq 1 ] || exit 0

# The web pages' tests drive Debian's chromium with the npm package
# playwright-core, pinned by tests/web/package-lock.json.
web_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
if ! (cd "$web_tests" && node -e '
  const locked = require("./package-lock.json").packages["node_modules/playwright-core"].version;
  process.exit(require("./node_modules/playwright-core/package.json").version === locked ? 0 : 1);' 2>/dev/null); then
  (cd "$web_tests" && npm ci --no-audit --no-fund)
fi
