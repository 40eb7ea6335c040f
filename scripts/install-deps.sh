#!/usr/bin/env bash
# Installs the Debian packages the console and its tests need; only what is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang clang-format pkg-config
  qt6-base-dev qt6-websockets-dev qt6-multimedia-dev qt6-svg-dev qcoro-qt6-dev
  libsecret-1-dev libqrencode-dev libgl-dev libxcb1-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  dbus dbus-daemon gnome-keyring python3
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  fonts-material-design-icons-iconfont
  zbar-tools desktop-file-utils xvfb
  openbox xdotool weston qt6-wayland
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "install-deps.sh: ${#missing[@]} Debian packages are missing and this user cannot install them" \
           "(sudo is not installed): run the script as root, or have root run" \
           "apt-get install --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
    sudo_cmd="sudo"
  fi
  echo "install-deps.sh: installing ${#missing[@]} missing Debian packages and what they depend on" \
       "(on a fresh Debian 12 about 455 packages, 1.5 GB installed): ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -q
  $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
