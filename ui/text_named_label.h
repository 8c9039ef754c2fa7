#pragma once

#include <QLabel>

// A label that a screen reader names by its text alone: an empty label has no name, where a
// plain label would borrow the title of the group box around it. The problem rows' verdict and
// answer cells stay empty, and so nameless, until grading shows them.
class TextNamedLabel : public QLabel {
    Q_OBJECT

public:
    explicit TextNamedLabel(QWidget* parent);
};
