/*
 * Registers the serif and sans faces from the program's Qt resources with Qt's font database.
 */
#include "web_fonts.h"

#include <QFontDatabase>
#include <QString>

void AddBundledFonts() {
    for (const char* face :
         {":/fonts/LiberationSerif-Regular.ttf", ":/fonts/LiberationSans-Regular.ttf"}) {
        QFontDatabase::addApplicationFont(QString::fromLatin1(face));
    }
}
