#pragma once

// Loads fontconfig's configuration and font list before the application object exists, so that
// Qt finds them ready (see fontconfig_preload.cpp for why). Returns whether it did; when it did
// not, nothing has changed and Qt initialises fontconfig itself as it always does. Built where
// Qt draws text through fontconfig; elsewhere it does nothing.
#ifdef DDT_FONTCONFIG_PRELOAD
bool PreloadFontconfig();
#else
inline bool PreloadFontconfig() {
    return false;
}
#endif
