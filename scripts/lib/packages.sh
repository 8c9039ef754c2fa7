# Debian packages the project needs, by purpose. One place, so that every script installs
# the same set.
BUILD_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n qt6-wayland
    fonts-liberation2 fonts-dejavu-core
    # The build configures the tests beside the program: GoogleTest and fontconfig's headers.
    googletest libgtest-dev libfontconfig-dev
)
TEST_PACKAGES=(
    "${BUILD_PACKAGES[@]}"
    googletest libgtest-dev libbenchmark-dev libx11-dev libxdamage-dev libfontconfig-dev clang-format
    xvfb xauth xdotool x11-utils openbox weston
    dbus dbus-x11 dbus-bin at-spi2-core python3 python3-pyatspi python3-gi gir1.2-atspi-2.0
    desktop-file-utils appstream lintian dpkg-dev file binutils
    # Orca reads the window aloud in the screen-reader test: through speech-dispatcher and
    # espeak-ng, beside the window manager above, in a Russian locale built with localedef.
    orca speech-dispatcher espeak-ng locales util-linux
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
# scripts/windows: the mingw-w64 cross toolchain in its posix threading flavour; Debian's own
# Qt tools and their CMake packages, which cross-building Qt uses as host tools; dpkg-dev and
# perl to unpack and build the qt6-base source; the GoogleTest source; Wine with its fonts and
# the Linux fonts that stand in for the Windows ones, Xvfb and X tools to run and drive the
# windows; NSIS for the installer, zip for the archive, and Qt's translations.
WINDOWS_PACKAGES=(
    cmake ninja-build perl dpkg-dev python3 file locales
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev googletest
    wine wine64 fonts-wine fonts-liberation2 fonts-dejavu-core
    xvfb xauth xdotool x11-utils xclip imagemagick
    nsis zip unzip
    wixl msitools python3-pefile bsdextrautils
)
# scripts/web, on this machine: the Chromium that runs the page and debootstrap, which makes the
# Debian 13 root the page is built in; for Orca reading the page, the private desktop of the
# desktop's screen-reader test (Xvfb, openbox, the session and AT-SPI buses, xdotool, Orca with
# speech-dispatcher and espeak-ng in a locale built with localedef). Node and npm come from
# outside Debian's packages.
WEB_PACKAGES=(
    debootstrap util-linux gzip chromium
    xvfb xauth xdotool x11-utils openbox dbus dbus-x11 dbus-bin at-spi2-core
    python3 python3-pyatspi python3-gi gir1.2-atspi-2.0
    orca speech-dispatcher espeak-ng locales
)
# scripts/web, in the Debian 13 root: Debian 13's Emscripten (with its LLVM, binaryen and node),
# its Qt tools and CMake packages as the host tools of the WebAssembly Qt, dpkg-dev and perl to
# unpack the qt6-base source, the GoogleTest source, and the Liberation faces that the page
# carries with fonttools to subset them.
WEB_ROOT_PACKAGES=(
    cmake ninja-build perl dpkg-dev python3 gzip
    qt6-base-dev qt6-base-dev-tools googletest
    emscripten binaryen
    fonts-liberation fonttools
)
