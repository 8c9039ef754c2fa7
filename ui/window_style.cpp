#include "window_style.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

namespace WindowStyle {

namespace {

// The first of the faces that is installed, or the system's face of the given kind. Qt is
// handed the one installed face: a list whose first face is missing makes it sort every
// installed font for fallbacks, once for each size, which is a good part of start-up.
QFont FirstInstalled(const QStringList& faces, QFont::StyleHint kind, int pixelHeight) {
    static const QStringList installed = QFontDatabase::families();
    QFont font;
    const auto face = std::find_if(faces.begin(), faces.end(), [](const QString& f) {
#ifdef Q_OS_WIN
        // A face without Cyrillic would have the window's texts drawn letter by letter from
        // other faces; MS Sans Serif is a bitmap face that on many systems has none.
        return installed.contains(f) &&
               QFontDatabase::writingSystems(f).contains(QFontDatabase::Cyrillic);
#else
        return installed.contains(f);
#endif
    });
    if (face != faces.end()) {
        font.setFamily(*face);
    } else {
        font.setFamilies(faces);
    }
    font.setStyleHint(kind);
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace

QFont SerifFont(int pixelHeight) {
    return FirstInstalled({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
                          QFont::Serif, pixelHeight);
}

QFont SansFont(int pixelHeight) {
#ifdef Q_OS_WIN
    // Microsoft Sans Serif is the TrueType face drawn after MS Sans Serif.
    return FirstInstalled({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                           QStringLiteral("Liberation Sans")},
                          QFont::SansSerif, pixelHeight);
#else
    return FirstInstalled({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
                          QFont::SansSerif, pixelHeight);
#endif
}

QFont DefaultFont() {
    return SansFont(11);
}

QPalette FormPalette(QPalette palette) {
    palette.setColor(QPalette::Window, palette.color(QPalette::Active, QPalette::Button));
    palette.setColor(QPalette::WindowText, Black);
    return palette;
}

QPalette VerdictPalette(QPalette palette, TextColour colour) {
    palette.setColor(QPalette::WindowText, colour == TextColour::Red ? Red : Green);
    return palette;
}

} // namespace WindowStyle
