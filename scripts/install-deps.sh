#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the client need.
# Idempotent: when everything is present it only checks and exits quietly.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev
  nlohmann-json3-dev libbrotli-dev brotli libgtest-dev clang-tidy
  # fuzzers and sanitizer runtimes
  clang-14 libclang-rt-14-dev
  # tests: display, window manager, Wayland compositor, accessibility, TLS stand-ins
  xvfb openbox x11-utils xdotool imagemagick weston
  python3 python3-pytest python3-xlib python3-pyatspi python3-gi gir1.2-webkit2-4.1 at-spi2-core dbus-x11
  # the benchmarks' start-up chart (SVG)
  python3-matplotlib
  # the desktop's proxy settings: GIO's resolvers, the schema and gsettings to set them
  glib-networking gsettings-desktop-schemas libglib2.0-bin
  openssl ca-certificates curl iproute2 util-linux procps
  fonts-noto-cjk
  # the web process sandbox: the engine's launcher and its D-Bus proxy
  bubblewrap xdg-dbus-proxy
  # icons, Windows resources (MinGW-w64 windres + its preprocessor and headers), packages
  librsvg2-bin binutils-mingw-w64-x86-64 gcc-mingw-w64-x86-64 mingw-w64-x86-64-dev
  desktop-file-utils appstream dpkg-dev
  # the Windows build: MinGW-w64 with POSIX threads, Wine to run what it makes,
  # and makensis for its installer
  g++-mingw-w64-x86-64-posix mingw-w64 mingw-w64-tools wine wine64 nsis
)

# The web view's SDK for the Windows build, pinned in windows/webview2-sdk.csproj,
# restored into the build tree.
restore_webview_sdk() {
  local version
  version=$(sed -n 's/.*"Microsoft.Web.WebView2" Version="\([^"]*\)".*/\1/p' windows/webview2-sdk.csproj)
  [ -d "build/nuget/microsoft.web.webview2/$version" ] && return 0
  # The Linux build does without it.
  if ! command -v dotnet >/dev/null; then
    echo "install-deps: no dotnet SDK: the Windows build's web view SDK is not restored" >&2
    return 0
  fi
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 dotnet restore windows/webview2-sdk.csproj --packages build/nuget \
    "-p:MSBuildProjectExtensionsPath=$PWD/build/nuget/obj/" >/dev/null
}

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  restore_webview_sdk
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}; run as root (or with sudo)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
restore_webview_sdk
