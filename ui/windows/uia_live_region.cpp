#include "windows/uia_live_region.h"

#include <QTimer>

#include <chrono>

namespace {

// Long enough for a screen reader to read the live region's name after its event.
constexpr std::chrono::seconds AnnouncementKept{3};

} // namespace

void ExpireAnnouncement(QWidget* announcer) {
    // One timer for each announcer: a new announcement gets its whole time.
    auto* expiry = announcer->findChild<QTimer*>(QStringLiteral("announcementExpiry"),
                                                 Qt::FindDirectChildrenOnly);
    if (expiry == nullptr) {
        expiry = new QTimer(announcer);
        expiry->setObjectName(QStringLiteral("announcementExpiry"));
        expiry->setSingleShot(true);
        QObject::connect(expiry, &QTimer::timeout, announcer, &QWidget::hide);
    }
    expiry->start(AnnouncementKept);
}
