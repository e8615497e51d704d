#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and demos with. Safe to run again.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format git ca-certificates
  # core
  libasio-dev libssl-dev openssl libzip-dev zlib1g-dev
  # tests and fixtures
  googletest libgtest-dev libgmock-dev curl python3 python3-cryptography iproute2 procps
  # built-in mainland address ranges (generator input)
  geoip-database geoip-bin
  # app
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools qt6-5compat-dev qt6-svg-dev qcoro-qt6-dev qtkeychain-qt6-dev nlohmann-json3-dev
  libqrencode-dev librlottie-dev qt6-webengine-dev fonts-roboto-unhinted
  # reads QR codes back in tests
  libzbar-dev zbar-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-window
  qml6-module-qtquick-templates qml6-module-qtquick-shapes qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qttest
  qml6-module-qt5compat-graphicaleffects qml6-module-qtwebengine qml6-module-qtqml-models qml6-module-qtquick-dialogs
  # Qt's own file dialog, used where the desktop has no file chooser, lists folders with this
  qml6-module-qt-labs-folderlistmodel
  # Qt's own words (its dialogs' labels and buttons) in the app's languages
  qt6-translations-l10n
  libgl-dev libxkbcommon-dev libxcb1-dev libfontconfig-dev fonts-noto-cjk
  # platform back ends exercised by tests (Secret Service, GNOME proxy settings)
  dbus dbus-x11 gnome-keyring libsecret-tools gsettings-desktop-schemas libglib2.0-bin libglib2.0-dev
  # the demo's windowed road checked on a virtual display, with a picture of the screen
  xvfb xauth imagemagick
  # bench/feel.sh minimises the window under a small window manager of the virtual display
  twm xfonts-base x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
