#pragma once

#include "text_named_label.h"

// The time left while the test runs. A screen reader can read it at any time, but it does not
// announce each second's change: it raises no accessibility events of its own.
class TimeLeftLabel : public TextNamedLabel {
    Q_OBJECT

public:
    explicit TimeLeftLabel(QWidget* parent);

    void SetTimeLeft(const QString& text, bool lastMinute);
};
