#include "announcer.h"

#include "accessible_factory.h"

#include <QAccessibleWidget>

#ifdef Q_OS_WIN
#include "windows/uia_live_region.h"
#endif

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
    // No size: nothing to draw, nothing for the pointer, and nothing to find on the screen (a
    // reader's review of the screen leaves out what has no size).
    setGeometry(0, 0, 0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

// Each announcement shows the notification anew, which is what a screen reader speaks.
void Announcer::Announce(const QString& text) {
    hide();
    setAccessibleName(text);
    show();
#ifdef Q_OS_WIN
    ExpireAnnouncement(this);
#endif
}
