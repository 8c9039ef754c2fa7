#pragma once

#include <QLocale>

// The locale the test is written in: the page's address may set it (index.html?lang=ru or
// ?lang=en), for a school whose devices' language is not the pupils'; otherwise the browser's
// language decides.
QLocale PageLocale();
