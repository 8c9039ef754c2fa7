#pragma once

// The faces the window's texts are expected in, on the platform the suite runs on.
#include <QFontDatabase>
#include <QString>
#include <QStringList>

inline bool ShowsCyrillic(const QString& family) {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic);
}

#ifdef Q_OS_WIN
// On Windows the window's own faces where the system has them with Cyrillic letters, else the
// stand-ins (under Wine, the Linux faces).
inline QString FirstWithCyrillic(const QStringList& faces) {
    for (const QString& face : faces) {
        if (QFontDatabase::families().contains(face) && ShowsCyrillic(face)) {
            return face;
        }
    }
    return faces.back();
}

inline QString SerifFace() {
    return FirstWithCyrillic({"Times New Roman", "Liberation Serif"});
}

inline QString SansFace() {
    return FirstWithCyrillic({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans"});
}
#else
inline QString SerifFace() {
    return QStringLiteral("Liberation Serif");
}

inline QString SansFace() {
    return QStringLiteral("Liberation Sans");
}
#endif
