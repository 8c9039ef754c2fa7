#pragma once

#include <QApplication>
#include <QTranslator>

// The application object, named «Деление десятичных дробей» wherever the desktop names the
// window (its own title is empty). An exception that escapes an event handler is shown in an error
// box and the event loop goes on, instead of ending the program.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    static void ShowException(const char* what);

private:
    // Qt's own texts (the message box's button, the entries' context menu) in the user's
    // language.
    QTranslator qtTranslator_;
};
