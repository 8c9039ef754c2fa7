// The toolkit's floor: the least a Qt Widgets program can show, one top-level label. The
// start-up measurer compares the program against this window.
//
// Optional arguments: --size WIDTHxHEIGHT resizes the window, so that the cost of a larger
// backing store can be told apart from the rest of the program's start-up.

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QStringList>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Деление десятичных дробей"));
    label.setWindowTitle(QStringLiteral("baseline-qt"));

    const QStringList arguments = QApplication::arguments();
    const qsizetype sizeAt = arguments.indexOf(QStringLiteral("--size"));
    if (sizeAt >= 0 && sizeAt + 1 < arguments.size()) {
        const QStringList parts = arguments.at(sizeAt + 1).split(QLatin1Char('x'));
        bool widthOk = false;
        bool heightOk = false;
        const int width = parts.value(0).toInt(&widthOk);
        const int height = parts.value(1).toInt(&heightOk);
        if (parts.size() == 2 && widthOk && heightOk && width > 0 && height > 0)
            label.resize(width, height);
    }

    label.show();
    return QApplication::exec();
}
