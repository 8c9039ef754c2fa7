/*
 * Routes Qt's messages through Watch() from the construction of a DisplayStartWatch until
 * Finish(). Ordinary messages are stored, and those that report a platform plugin failure also add
 * its name to a list; a fatal one ends the process with a line built from that list. Finish()
 * reinstates the former handler and replays the store in order. This state is file-level, shared
 * by the handler and the class, so one watch at a time may be active.
 */
#include "display_start.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct HeldMessage {
    QtMsgType type;
    // A copy, since the context's pointer need not outlive the handler's call.
    std::string category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> held;
// The platforms Qt tried and could not load, in its order.
QStringList failedPlatforms;

QString Quoted(const QByteArray& value) {
    return QLatin1Char('"') + QString::fromLocal8Bit(value) + QLatin1Char('"');
}

QString DisplayOf(const QString& platform) {
    if (platform == QLatin1String("xcb")) {
        const QByteArray display = qgetenv("DISPLAY");
        return display.isEmpty() ? QStringLiteral("an X display (DISPLAY is not set)")
                                 : QStringLiteral("the X display ") + Quoted(display);
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        const QByteArray display = qgetenv("WAYLAND_DISPLAY");
        // The Wayland client library's own default.
        return display.isEmpty()
                   ? QStringLiteral(
                         "the Wayland display \"wayland-0\" (WAYLAND_DISPLAY is not set)")
                   : QStringLiteral("the Wayland display ") + Quoted(display);
    }
    return QStringLiteral("a display through Qt's platform plugin \"%1\"").arg(platform);
}

// One line: which displays the program could not open.
QString NoDisplayLine() {
    QStringList displays;
    for (const QString& platform : failedPlatforms) {
        // Options after a colon are cut off; "wayland" and "wayland-egl" give the same text, which
        // is listed once.
        const QString display = DisplayOf(platform.section(QLatin1Char(':'), 0, 0));
        if (!displays.contains(display)) {
            displays << display;
        }
    }
    return QStringLiteral("decimal-division-test: cannot open ") +
           displays.join(QStringLiteral(" nor ")) +
           QStringLiteral("; the window needs a desktop to show on");
}

void Watch(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const char* category = context.category != nullptr ? context.category : "";
    if (type == QtFatalMsg) {
        // Qt gives up (on every platform it tried, as a rule); it would abort next.
        const QString line = failedPlatforms.isEmpty() ? QStringLiteral("decimal-division-test: ") +
                                                             text.section(QLatin1Char('\n'), 0, 0)
                                                       : NoDisplayLine();
        std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
        std::fflush(stderr);
        // Ends without destructors or exit handlers and never returns to Qt; it need not flush
        // stdio, hence the fflush() before it.
        std::_Exit(1);
    }
    if (qstrcmp(category, "qt.qpa.plugin") == 0 &&
        (text.startsWith(QLatin1String("Could not load the Qt platform plugin")) ||
         text.startsWith(QLatin1String("Could not find the Qt platform plugin")))) {
        // The name is what stands between the first two quotes: xcb in `plugin "xcb" in ""`.
        failedPlatforms << text.section(QLatin1Char('"'), 1, 1);
    }
    held.push_back({type, category, text});
}

} // namespace

DisplayStartWatch::DisplayStartWatch() {
    previousHandler = qInstallMessageHandler(Watch);
}

DisplayStartWatch::~DisplayStartWatch() {
    Finish();
}

void DisplayStartWatch::Finish() {
    if (!watching_) {
        return;
    }
    watching_ = false;
    // Comes before the replay, so that a message logged meanwhile goes to the former handler
    // instead of growing `held` under the loop.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        previousHandler(message.type, context, message.text);
    }
    held.clear();
    failedPlatforms.clear();
}
