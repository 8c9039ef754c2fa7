# Debian packages the project needs, by purpose. One place, so that every script installs
# the same set.
BUILD_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n
    fonts-liberation2 fonts-dejavu-core
)
TEST_PACKAGES=(
    "${BUILD_PACKAGES[@]}"
    googletest libgtest-dev libbenchmark-dev libx11-dev libxdamage-dev libfontconfig-dev clang-format
    xvfb xauth xdotool x11-utils
    dbus dbus-x11 dbus-bin at-spi2-core python3 python3-pyatspi python3-gi gir1.2-atspi-2.0
    desktop-file-utils appstream lintian dpkg-dev file binutils
)
# scripts/bench builds the whole tree (the tests too), so it needs what the tests need; then
# Google Benchmark, Xlib and XDamage for the probe and the floors, Xvfb, the session and
# AT-SPI buses for the accessibility conditions, and valgrind, whose callgrind counts the
# instructions to the first paint.
BENCH_PACKAGES=(
    "${TEST_PACKAGES[@]}"
    libbenchmark-dev libx11-dev libxdamage-dev xvfb x11-utils
    dbus dbus-daemon dbus-bin at-spi2-core valgrind
)
