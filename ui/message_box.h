#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// A modal message box with an OK button; `closed` runs once it is closed. On the desktop the
// box waits in its own event loop and this returns after `closed`; where no nested event loop
// can wait (a web page), this returns at once and `closed` runs later.
void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                    const std::function<void()>& closed = {});
