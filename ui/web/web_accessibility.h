#pragma once

class TForm1;

// Screen readers on the page. Qt's WebAssembly platform puts an element of the page behind each
// widget (a button, a text box, a block of text), but starts switched off and leaves much of
// them half done: the program switches it on and mends the elements it makes.

// Before the first widget: every accessibility event of the program passes through here to Qt's
// layer, and labels are given the role that Qt's layer makes plain text of.
void PrepareScreenReaders();

// Once the window is shown, before the pupil can act: Qt's layer on, its elements mended, the
// page's focus on the window's focused control.
void TurnOnScreenReaders(TForm1& form);
