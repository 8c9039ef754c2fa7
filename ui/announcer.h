#pragma once

#include <QWidget>

// Tells screen readers something that nothing on the screen says: a notification, which shows
// no pixel of its own. Orca speaks a notification as it shows («уведомление Осталось 5 минут»)
// and keeps it in its list of notifications.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* parent);

    void Announce(const QString& text);
};
