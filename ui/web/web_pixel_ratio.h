#pragma once

// A change of the page's zoom or of its screen's pixel ratio leaves Qt's windows' canvases at
// their old number of pixels while Qt draws at the new ratio: they come out cut off and stale.
// From this call on, within a wake-up of the page after each change, every window's geometry is
// set anew, which sizes its canvas for the new ratio, and the window is redrawn.
void RedrawOnPixelRatioChange();
