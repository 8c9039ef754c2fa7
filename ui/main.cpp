/*
 * Prepares fonts, creates the application under a start watch, then runs the window until its
 * event loop ends.
 */
#include "application.h"
#include "display_start.h"
#include "fontconfig_preload.h"
#include "random_source.h"
#include "tform1.h"
#include "window_placement.h"

#include <QLocale>

#include <exception>

int main(int argc, char** argv) {
    PreloadFontconfig();
    DisplayStartWatch displayStart;
    Application application(argc, argv);
    displayStart.Finish();
    try {
        // Declared before the form, which keeps a reference to it and so must be destroyed first.
        StandardRandomSource random;
        TForm1 Form1(random, QLocale::system());
        KeepFrameOnScreen(Form1);
        Form1.show();
        application.exec();
    } catch (const std::exception& error) {
        // The application object outlives the try block, so it still exists here.
        Application::ShowException(error.what());
    } catch (...) {
        Application::ShowException("unknown error");
    }
    return 0;
}
