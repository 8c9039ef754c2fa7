#pragma once

#include "window_layout.h"

#include <QTimer>
#include <QWidget>

#include <chrono>

// Tells screen readers something that nothing on the screen says: a notification, which shows
// no pixel of its own. Orca speaks a notification as it shows («уведомление Осталось 5 минут»)
// and keeps it in its list of notifications. What it said is never left for a reader's review
// to find later: the notification lies far outside the window, where no review of the screen
// looks, and a few seconds after it showed it is hidden and empty.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* parent);

    void Announce(const QString& text);

    // How long an announcement stays raised: long enough for a screen reader to take it.
    static constexpr std::chrono::milliseconds HoldFor{WindowLayout::AnnouncementHoldMilliseconds};

private:
    void Withdraw();

    QTimer withdraw_;
};
