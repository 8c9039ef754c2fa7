#pragma once

// Watches the application object connect to the desktop. Where no platform plugin can open its
// display (DISPLAY unset or naming no running X server, no Wayland compositor), Qt would abort
// with a core dump and advise reinstalling; instead the program ends with exit status 1 and one
// line that names the display it could not open. Qt's messages of the start are held back
// meanwhile and passed on once it has succeeded.
class DisplayStartWatch {
public:
    DisplayStartWatch();
    ~DisplayStartWatch();

    // The application object is made: Qt's messages go their own way again.
    void Finish();

    DisplayStartWatch(const DisplayStartWatch&) = delete;
    DisplayStartWatch& operator=(const DisplayStartWatch&) = delete;

private:
    bool watching_ = true;
};
