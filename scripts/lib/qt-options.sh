# Qt's configure options that the Windows and the web builds share: Qt's base module alone,
# without its examples, tests or cross-built tools, and without the modules, image formats and
# Markdown and ODF texts the program never uses. Each build adds its own (scripts/windows,
# scripts/web).
QT_SHARED_OPTIONS=(
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
)
for feature in \
    pkg_config concurrent dbus network sql xml printsupport gif ico jpeg \
    textodfwriter textmarkdownreader textmarkdownwriter; do
    QT_SHARED_OPTIONS+=("-DFEATURE_$feature=OFF")
done

# qt_cache_key VALUE...: a short hash of what a cached Qt is built from (versions, options, the
# content of files it reads), to name its folder. The values are sorted, so that the key stays
# when the same options are listed in another order.
qt_cache_key() {
    printf '%s\n' "$@" | LC_ALL=C sort | sha256sum | cut -c1-12
}
