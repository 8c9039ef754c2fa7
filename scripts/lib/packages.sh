# Debian packages the project needs, by purpose. One place, so that every script installs
# the same set; each package is named once, in the first list that needs it.

# CMake, Ninja and the host's Qt with its tools and translations; the cross-builds use the same
# Qt as the host tools of theirs. GoogleTest's source (googletest) is cross-built with their Qt.
HOST_QT_PACKAGES=(
    cmake ninja-build python3
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n googletest
)
# The faces the window is laid out for, on Linux and standing in for the Windows ones under Wine.
FONT_PACKAGES=(fonts-liberation2 fonts-dejavu-core)
# Unpacking and building Debian source packages: qt6-base for the cross-builds, ours for the
# package test; file, and localedef for the Russian locale that Wine and Orca run in.
SOURCE_PACKAGES=(dpkg-dev perl file locales)
# A private X display, driven and read by the tests.
DISPLAY_PACKAGES=(xvfb xauth xdotool x11-utils)

BUILD_PACKAGES=(
    "${HOST_QT_PACKAGES[@]}" "${FONT_PACKAGES[@]}"
    g++ pkg-config qt6-qpa-plugins qt6-wayland
    # The build configures the tests beside the program: GoogleTest and fontconfig's headers.
    libgtest-dev libfontconfig-dev
)
# scripts/test builds the whole tree (the benchmarks too): Google Benchmark, Xlib and XDamage
# for the start-up probe and its floors.
TEST_PACKAGES=(
    "${BUILD_PACKAGES[@]}" "${SOURCE_PACKAGES[@]}" "${DISPLAY_PACKAGES[@]}"
    libbenchmark-dev libx11-dev libxdamage-dev clang-format
    openbox weston
    dbus dbus-x11 dbus-bin at-spi2-core python3-pyatspi python3-gi gir1.2-atspi-2.0
    desktop-file-utils appstream lintian binutils
    # The formatting check lists the sources with git.
    git
    # Orca reads the window aloud in the screen-reader test: through speech-dispatcher and
    # espeak-ng, beside the window manager above, in a Russian locale built with localedef.
    orca speech-dispatcher espeak-ng util-linux
)
# scripts/bench builds what the tests build; then the session and AT-SPI buses for the
# accessibility conditions, and valgrind, whose callgrind counts the instructions to the first
# paint.
BENCH_PACKAGES=(
    "${TEST_PACKAGES[@]}"
    dbus-daemon valgrind
)
# scripts/windows: the mingw-w64 cross toolchain in its posix threading flavour; Wine with its
# fonts, X tools to run and drive the windows; NSIS for the installer, zip for the archive,
# wixl for the MSI and pefile to read the resources.
WINDOWS_PACKAGES=(
    "${HOST_QT_PACKAGES[@]}" "${FONT_PACKAGES[@]}" "${SOURCE_PACKAGES[@]}" "${DISPLAY_PACKAGES[@]}"
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev
    wine wine64 fonts-wine
    xclip imagemagick
    nsis zip unzip
    wixl msitools python3-pefile bsdextrautils patch
)
# scripts/web, on this machine: the Chromium that runs the page and debootstrap, which makes the
# Debian 13 root the page is built in; for Orca reading the page, the private desktop of the
# desktop's screen-reader test (Xvfb, openbox, the session and AT-SPI buses, xdotool, Orca with
# speech-dispatcher and espeak-ng in a locale built with localedef); nginx, Apache, Firefox ESR
# and WebKitGTK for the page's servers and other browsers. Node and npm come from outside
# Debian's packages.
WEB_PACKAGES=(
    debootstrap util-linux gzip chromium
    xvfb xauth xdotool x11-utils openbox dbus dbus-x11 dbus-bin at-spi2-core
    python3 python3-pyatspi python3-gi gir1.2-atspi-2.0
    orca speech-dispatcher espeak-ng locales
    # The site served by Debian's nginx and Apache (a new build copied over the old one by rsync),
    # and keyboard runs in Firefox ESR and in WebKitGTK (its MiniBrowser, driven through
    # WebKitWebDriver).
    nginx apache2 firefox-esr rsync webkit2gtk-driver libwebkit2gtk-4.1-0
)
# scripts/web, in the Debian 13 root: Debian 13's Emscripten (with its LLVM, binaryen and node)
# and CMake, the GoogleTest source for the logic tests, and the Liberation faces that the page
# carries with fonttools (and Brotli for WOFF2) to cut them to its letters; wabt's
# wasm-validate, which checks that the logic module is WebAssembly's first version alone.
WEB_ROOT_PACKAGES=(
    cmake ninja-build python3 gzip
    googletest
    emscripten binaryen nodejs wabt
    fonts-liberation fonttools python3-brotli
)
