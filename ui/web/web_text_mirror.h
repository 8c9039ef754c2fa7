#pragma once

// The window is drawn into a canvas, which holds no text. The page keeps, in a list of its own
// (#window-text), the texts that the program's windows show, each with where it is on the
// canvas: the pupil's run in a browser reads the window through it. Screen readers do not see
// it: they read the elements of Qt's own layer (web_accessibility.h).
void MirrorWindowTexts();
