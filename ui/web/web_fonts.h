#pragma once

// A page has only the faces that travel with it: the window's Liberation faces, subset to the
// letters the program writes, are built into the program and added before the first font is
// chosen.
void AddBundledFonts();
