#pragma once

// The window is drawn into a canvas, which holds no text. The page keeps, in a list of its own
// (#window-text), the texts that the program's windows show, each with where it is on the
// canvas: the pupil's run in a browser reads the window through it, and a screen reader can
// read it out.
void MirrorWindowTexts();
