#pragma once

#include <QWidget>

// On Windows an announcer (Announcer) is a polite UI Automation live region: the Windows Qt that
// scripts/windows builds makes an element of the notification role one, raising
// LiveRegionChanged as it shows, which NVDA and Narrator speak. A moment later it hides again,
// and so leaves the tree: nothing keeps the announcement for a reader's review to come upon
// long after its moment.
void ExpireAnnouncement(QWidget* announcer);
