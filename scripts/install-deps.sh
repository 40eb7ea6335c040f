#!/usr/bin/env bash
# Installs the Debian packages the console and its tests need; only what is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang pkg-config
  qt6-base-dev qt6-websockets-dev qt6-multimedia-dev qt6-svg-dev qcoro-qt6-dev
  libsecret-1-dev libqrencode-dev libgl-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  dbus dbus-daemon gnome-keyring python3
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  fonts-material-design-icons-iconfont
  zbar-tools
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps.sh: installing ${#missing[@]} missing Debian packages and what they depend on" \
       "(on a fresh Debian 12 about 360 packages, 1.6 GB): ${missing[*]}" >&2
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -q
  $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
