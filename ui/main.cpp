#include "application.h"
#include "display_start.h"
#include "fontconfig_preload.h"
#include "random_source.h"
#include "tform1.h"
#include "window_placement.h"

#include <QLocale>

#ifdef DDT_WEB
#include "web/web_accessibility.h"
#include "web/web_fit.h"
#include "web/web_locale.h"
#include "web/web_page.h"
#endif

#include <exception>

int main(int argc, char** argv) {
#ifdef DDT_WEB
    FitWindowToDevice();
#endif
    PreloadFontconfig();
    DisplayStartWatch displayStart;
    Application application(argc, argv);
    displayStart.Finish();
    try {
        StandardRandomSource random;
#ifdef DDT_WEB
        PrepareScreenReaders();
        TForm1 Form1(random, PageLocale());
#else
        TForm1 Form1(random, QLocale::system());
#endif
#ifdef DDT_WEB
        PutIntoPage(Form1);
#else
        KeepFrameOnScreen(Form1);
#endif
        Form1.show();
#ifdef DDT_WEB
        TurnOnScreenReaders(Form1);
#endif
        application.exec();
    } catch (const std::exception& error) {
        Application::ShowException(error.what());
    } catch (...) {
        Application::ShowException("unknown error");
    }
    return 0;
}
