# Sourced by the set-up commands: installs the Debian packages that are missing.
# Usage: ensure_packages NAME...   package_installed NAME

package_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'
}

ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        package_installed "$p" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# what building the browser needs
BUILD_PACKAGES=(g++ cmake make qtbase5-dev libqt5sql5-sqlite libqt5webkit5-dev)

# what <audio> and <video> play through: without them they are no media elements at all;
# WAV, Ogg and WebM need the first two, H.264 MP4 the third
MEDIA_PACKAGES=(gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav)

# what pages in Chinese, Japanese, Korean and emoji are drawn with: one font with the Han
# characters, kana and Hangul (1.6 MB, where the Noto set would be 57 MB) and the colour emoji (9.9 MB)
FONT_PACKAGES=(fonts-wqy-microhei fonts-noto-color-emoji)

# what the tests need besides: a real X server and a hand on its keyboard for the end-to-end test,
# and Qt's static analyser
TEST_PACKAGES=(xvfb xauth xdotool clazy)
