#pragma once

#include "text_named_label.h"

// The time left while the test runs. A screen reader can read it at any time, but it does not
// announce each second's change: the label tells it of each new text as a name change, which
// Orca takes silently for a label without the focus, so that one that keeps a copy of each
// name (Orca 48) reads the current one too.
class TimeLeftLabel : public TextNamedLabel {
    Q_OBJECT

public:
    explicit TimeLeftLabel(QWidget* parent);

    void SetTimeLeft(const QString& text, bool lastMinute);
};
