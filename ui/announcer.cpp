#include "announcer.h"

#include "accessible_factory.h"

#include <QAccessibleWidget>

namespace {

class AccessibleAnnouncer : public QAccessibleWidget {
public:
    explicit AccessibleAnnouncer(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Notification) {}
};

} // namespace

Announcer::Announcer(QWidget* parent)
    : QWidget(parent) {
    InstallAccessibleInterface<Announcer, AccessibleAnnouncer>();
    // Far above and to the left of its window, off every screen: nothing to draw, nothing for
    // the pointer, and nothing for a review of the screen, which leaves out what lies above and
    // left of the screen (Orca 43) or more than 10,000 pixels off it (Orca 48). A size of its
    // own, for Orca 48 takes a showing object of no size for one on the screen.
    setGeometry(-30000, -30000, 1, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    withdraw_.setSingleShot(true);
    withdraw_.setTimerType(Qt::PreciseTimer);
    withdraw_.setInterval(HoldFor);
    connect(&withdraw_, &QTimer::timeout, this, &Announcer::Withdraw);
    // Nothing to tell until the first announcement.
    hide();
}

// Each announcement shows the notification anew, which is what a screen reader speaks.
void Announcer::Announce(const QString& text) {
    withdraw_.stop();
    hide();
    setAccessibleName(text);
    show();
    withdraw_.start();
}

// Not at once: Orca 48 drops a notification's showing whose object changes its showing again
// before Orca has taken the first (a later event of the same kind from the same object), and
// Orca reads the name only then.
void Announcer::Withdraw() {
    hide();
    setAccessibleName(QString());
}
