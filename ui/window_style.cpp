#include "window_style.h"

#include <QStringList>

namespace WindowStyle {

QFont SerifFont(int pixelHeight) {
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelHeight);
    return font;
}

QFont SansFont(int pixelHeight) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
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
