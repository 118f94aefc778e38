#!/usr/bin/env bash
# Installs, only where missing, every Debian package that building, running and
# testing Quindle needs, then the npm packages of the browser tests.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake ninja-build g++ pkg-config python3
  # the translations: lupdate and lrelease
  qt6-l10n-tools qt6-tools-dev
  # Qt 6 and the QML modules the window loads
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-svg-dev libqt6svg6
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtquick-shapes
  qml6-module-qtqml-workerscript qml6-module-qtqml
  qt6-qpa-plugins
  # the platform theme's word on whether the desktop has a file dialog of its own
  qt6-base-private-dev
  # Qt's own texts (the file dialog) in the window's language
  qt6-translations-l10n
  # core libraries
  libasio-dev liburiparser-dev libutf8proc-dev libqrencode-dev nlohmann-json3-dev
  uuid-dev libarchive-dev libmnl-dev
  # tests
  libgtest-dev zbar-tools xvfb curl attr chromium
  # the desktop's own file dialog, which the window opens under GNOME
  qt6-gtk-platformtheme
  fonts-noto-cjk iproute2 unzip python3-xlib dbus-daemon xdg-utils
  # the window read as a screen reader reads it, over AT-SPI
  python3-pyatspi at-spi2-core
  # the pages in the other engines of a phone's browsers: Gecko, and WebKitGTK in a window of our own
  firefox-esr webkit2gtk-driver gir1.2-webkit2-4.1 python3-gi
  # a real notification daemon for the window's notifications; dunstctl asks it with dbus-send and busctl
  dunst dbus-bin systemd
  # an exFAT drive on a loop device, as desktops mount USB sticks, for the fault tests
  exfat-fuse exfatprogs
  # the Debian package: icons rendered from the drawing, its dependencies, its checks
  librsvg2-bin dpkg-dev file man-db lintian desktop-file-utils appstream
  # the fuzzer (libFuzzer comes with clang's runtime) and readable sanitizer stacks
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# The machine may bring its own Node.js; Debian's is only the fallback.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' playwright-core and puppeteer-core are pinned to releases that run on Debian 12's own Node 18.
node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if [ "$node_major" -lt 18 ]; then
  echo "setup: the browser tests need Node.js 18 or later; found $(node --version 2>/dev/null || echo none)" >&2
  exit 1
fi

# playwright-core drives the system chromium and puppeteer-core the system firefox-esr; neither
# downloads a browser. ESLint checks the pages' scripts. Installed again when node_modules holds
# another version than the lock names.
for package in playwright-core puppeteer-core eslint; do
  locked=$(cd tests/browser && node -p "require('./package-lock.json').packages['node_modules/$package'].version")
  installed=$(cd tests/browser && node -p "try { require('./node_modules/$package/package.json').version } catch { '' }")
  if [ "$installed" != "$locked" ]; then
    (cd tests/browser && npm ci --no-audit --no-fund --silent)
    break
  fi
done
