#pragma once

#include <QLabel>
#include <QLineEdit>

#include <initializer_list>

// How a problem row reads through UI Automation, which Windows' screen readers (NVDA, Narrator)
// use. They name an entry by its own name alone: UI Automation's labelled-by relation is not
// what they read, and Qt's layer gives none and leaves the hidden problem label out of its tree.
// So on Windows the entry is named by its problem («2. 40,8 : 4 =»), and the row's five labels
// that show the problem are left out of the tree, or a review of the window would read the
// problem twice: once by the labels and once by the entry. The verdict and answer cells stay.
void ReadRowThroughEntry(QLineEdit* entry, std::initializer_list<QLabel*> problemLabels);
