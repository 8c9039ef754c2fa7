#pragma once

#include <QApplication>

// The application object. An exception that escapes an event handler is shown in an error box
// and the event loop goes on, instead of ending the program.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    static void ShowException(const char* what);
};
