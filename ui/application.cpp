#include "application.h"

#include <QIcon>
#include <QMessageBox>

#include <exception>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("decimal-division-test"));
    setDesktopFileName(QStringLiteral("ru.school.DecimalDivisionTest"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/decimal-division-test.png")));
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
