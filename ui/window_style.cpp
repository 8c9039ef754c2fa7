#include "window_style.h"

#include "colour_contrast_qt.h"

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

QFont FontOf(const WindowLayout::Font& font) {
    return font.face == WindowLayout::Face::Serif ? SerifFont(font.pixelHeight)
                                                  : SansFont(font.pixelHeight);
}

QFont DefaultFont() {
    return FontOf(WindowLayout::DefaultFont);
}

QPalette FormPalette(QPalette palette) {
    const QColor buttonFace = palette.color(QPalette::Active, QPalette::Button);
    const QColor windowText = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor entryText = palette.color(QPalette::Active, QPalette::Text);
    // In every colour group: the labels of the problems panel keep their colour once the panel
    // is disabled after grading, and so do the pupil's entries, which stay to be compared with
    // the correct quotients.
    palette.setColor(QPalette::Window, buttonFace);
    palette.setColor(QPalette::WindowText, windowText);
    palette.setColor(QPalette::Disabled, QPalette::Text, entryText);
    return palette;
}

QColor VerdictColour(const QPalette& palette, TextColour colour) {
    return ColourContrast::OnBackground(colour == TextColour::Red ? Red : Green,
                                        palette.color(QPalette::Active, QPalette::Window));
}

QPalette VerdictPalette(QPalette palette, TextColour colour) {
    palette.setColor(QPalette::WindowText, VerdictColour(palette, colour));
    return palette;
}

QPalette TimeLeftPalette(QPalette palette, bool lastMinute) {
    const QColor text = lastMinute ? VerdictColour(palette, TextColour::Red)
                                   : palette.color(QPalette::Active, QPalette::WindowText);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

} // namespace WindowStyle
