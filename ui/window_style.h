#pragma once

#include "test_sheet.h"
#include "window_layout.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPoint>
#include <QSize>

// Geometry, fonts and colours of the test window, laid out for 96 dots per inch.
namespace WindowStyle {

inline constexpr QPoint Position{WindowLayout::Window.left, WindowLayout::Window.top};
inline constexpr QSize ClientSize{WindowLayout::Window.width, WindowLayout::Window.height};

inline constexpr QColor Green{WindowLayout::Green.red, WindowLayout::Green.green,
                              WindowLayout::Green.blue};
inline constexpr QColor Red{WindowLayout::Red.red, WindowLayout::Red.green, WindowLayout::Red.blue};

// Times New Roman, or Liberation Serif, which has its metrics, at a character height in pixels.
QFont SerifFont(int pixelHeight);
// MS Sans Serif where it exists (on Windows, one with Cyrillic, or else Microsoft Sans Serif);
// otherwise a sans face of the same height.
QFont SansFont(int pixelHeight);
// A face and height of the layout.
QFont FontOf(const WindowLayout::Font& font);
// The window's own font (WindowLayout::DefaultFont), which its controls inherit.
QFont DefaultFont();

// The desktop's button-face background with the desktop's window text, from the desktop's
// palette. Texts keep their colours when the problems panel is disabled after grading.
QPalette FormPalette(QPalette palette);

// The layout's green and red where the background is light; on a dark background the same hues
// lightened until they are readable.
QColor VerdictColour(const QPalette& palette, TextColour colour);
QPalette VerdictPalette(QPalette palette, TextColour colour);
// The window's text colour, or the verdicts' red in the last minute.
QPalette TimeLeftPalette(QPalette palette, bool lastMinute);

} // namespace WindowStyle
