# Sourced by the set-up commands: installs the Debian packages that are missing.
# Usage: ensure_packages NAME...

ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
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

# what the tests need besides: a real X server and a hand on its keyboard for the end-to-end test,
# and Qt's static analyser
TEST_PACKAGES=(xvfb xauth xdotool clazy)
