#include "application.h"

#include "window_style.h"

#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>

#include <exception>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("decimal-division-test"));
    setApplicationDisplayName(QStringLiteral("Деление десятичных дробей"));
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
    // Read as PNG outright: an icon loaded by file name makes Qt load every image plugin to
    // find the format, which costs start-up time.
    QImageReader icon(QStringLiteral(":/icons/decimal-division-test.png"), "png");
    icon.setAutoDetectImageFormat(false);
    setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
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
    QMessageBox::critical(nullptr, QString(), QString::fromUtf8(what));
}
