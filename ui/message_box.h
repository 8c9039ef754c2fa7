#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// A modal message box with an OK button, which waits in its own event loop; `closed` runs once
// it is closed, before this returns.
void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                    const std::function<void()>& closed = {});
