// Why: Qt starts fontconfig with FcInit(), which loads the configuration and then parses every
// template in fontconfig's conf.avail directory a second time, only to read their descriptions
// for listing tools such as fc-conflist. Nothing of that pass takes part in matching fonts, yet
// it is about a sixth of the window's start-up. Here the configuration is loaded with the steps
// of fontconfig's public API that FcInit() itself takes, without that pass, and made current;
// FcInit() then finds it and returns at once. The same files are read: the default
// configuration file or $FONTCONFIG_FILE, $FONTCONFIG_PATH and $FONTCONFIG_SYSROOT honoured,
// with everything it includes, the user's own configuration among it. So the fonts, their
// matches and the pixels are the same.
//
// Fontconfig is reached only through the copy that Qt has already loaded, by name at run time:
// the program gains no link dependency, and wherever something is missing or fails (no
// fontconfig loaded, a symbol missing, a version older than 2.12, an unreadable configuration,
// one without a cache directory) nothing is left behind and Qt initialises fontconfig itself,
// as it always does. FC_DEBUG also leaves it to fontconfig, whose own start-up prints what it
// asks for.

#include "fontconfig_preload.h"

#include <dlfcn.h>

#include <cstdlib>

namespace {

// The few parts of fontconfig's interface used here, as in <fontconfig/fontconfig.h>.
struct FcConfig;
struct FcStrList;
using FcBool = int;
using FcChar8 = unsigned char;

// FcConfigSetCurrent() takes a reference of its own from 2.12.0 on.
constexpr int OldestVersion = 21200;

struct Fontconfig {
    int (*GetVersion)();
    FcConfig* (*ConfigCreate)();
    FcBool (*ConfigParseAndLoad)(FcConfig*, const FcChar8*, FcBool);
    FcStrList* (*ConfigGetCacheDirs)(const FcConfig*);
    FcChar8* (*StrListNext)(FcStrList*);
    void (*StrListDone)(FcStrList*);
    FcBool (*ConfigBuildFonts)(FcConfig*);
    FcBool (*ConfigSetCurrent)(FcConfig*);
    void (*ConfigDestroy)(FcConfig*);
};

template <typename Function> bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

bool FindAll(void* library, Fontconfig& fc) {
    return Find(library, "FcGetVersion", fc.GetVersion) &&
           Find(library, "FcConfigCreate", fc.ConfigCreate) &&
           Find(library, "FcConfigParseAndLoad", fc.ConfigParseAndLoad) &&
           Find(library, "FcConfigGetCacheDirs", fc.ConfigGetCacheDirs) &&
           Find(library, "FcStrListNext", fc.StrListNext) &&
           Find(library, "FcStrListDone", fc.StrListDone) &&
           Find(library, "FcConfigBuildFonts", fc.ConfigBuildFonts) &&
           Find(library, "FcConfigSetCurrent", fc.ConfigSetCurrent) &&
           Find(library, "FcConfigDestroy", fc.ConfigDestroy);
}

// Without a cache directory FcInit() adds fontconfig's defaults and warns; leave that to it.
bool HasCacheDirectory(const Fontconfig& fc, FcConfig* config) {
    FcStrList* directories = fc.ConfigGetCacheDirs(config);
    if (directories == nullptr) {
        return false;
    }
    const bool any = fc.StrListNext(directories) != nullptr;
    fc.StrListDone(directories);
    return any;
}

bool Preload(const Fontconfig& fc) {
    if (fc.GetVersion() < OldestVersion) {
        return false;
    }
    FcConfig* config = fc.ConfigCreate();
    if (config == nullptr) {
        return false;
    }
    // A null name is the default configuration file, as FcInit() reads it.
    const bool loaded = fc.ConfigParseAndLoad(config, nullptr, 1) &&
                        HasCacheDirectory(fc, config) && fc.ConfigBuildFonts(config) &&
                        fc.ConfigSetCurrent(config);
    // Current or not, this reference is no longer needed.
    fc.ConfigDestroy(config);
    return loaded;
}

} // namespace

bool PreloadFontconfig() {
    const char* debug = std::getenv("FC_DEBUG");
    if (debug != nullptr && std::atoi(debug) != 0) {
        return false;
    }
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (library == nullptr) {
        return false;
    }
    Fontconfig fc{};
    const bool loaded = FindAll(library, fc) && Preload(fc);
    dlclose(library);
    return loaded;
}
