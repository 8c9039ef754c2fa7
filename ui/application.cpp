#include "application.h"

#include "icons/program_icon.h"
#include "message_box.h"
#include "window_layout.h"
#include "window_style.h"

#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>

#include <exception>

namespace {

// The icon's pixels are built in: no image file to decode, no image plugins to look for.
QImage ProgramIconImage() {
    QImage image(ProgramIcon::Size, ProgramIcon::Size, QImage::Format_ARGB32);
    for (int y = 0; y < ProgramIcon::Size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < ProgramIcon::Size; ++x) {
            const char digit = ProgramIcon::Rows[y][x];
            line[x] = ProgramIcon::Palette[digit <= '9' ? digit - '0' : digit - 'a' + 10];
        }
    }
    return image;
}

} // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("decimal-division-test"));
    setApplicationDisplayName(QString::fromUtf8(WindowLayout::WindowName));
    setDesktopFileName(QStringLiteral("ru.school.DecimalDivisionTest"));
    // Where Qt is installed, or, as the Windows zip ships them, beside the program.
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  applicationDirPath() + QStringLiteral("/translations")}) {
        if (qtTranslator_.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                               folder)) {
            installTranslator(&qtTranslator_);
            break;
        }
    }
    setWindowIcon(QIcon(QPixmap::fromImage(ProgramIconImage())));
    // Set before the first widget so that Qt never resolves its own default face.
    setFont(WindowStyle::DefaultFont());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("unknown error");
    }
    return false;
}

void Application::ShowException(const char* what) {
    ShowMessageBox(nullptr, QMessageBox::Critical, QString::fromUtf8(what));
}
