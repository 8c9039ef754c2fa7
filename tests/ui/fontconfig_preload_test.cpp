// Loading fontconfig's configuration before the application object changes nothing that Qt
// finds or draws: for each configuration below, a process that preloads and one that leaves it
// to Qt report the same configuration files, font files, font choices and rendered pixels.
// Where the preload must give way (an unreadable configuration, one without a cache
// directory, fontconfig's debugging asked for), it reports so and Qt's own start-up follows.
//
// Fontconfig keeps one configuration per process, so every case runs in child processes: the
// suite starts itself as `fontconfig_preload_test --report FILE preload|qt`.
#include "fontconfig_preload.h"
#include "window_style.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fontconfig/fontconfig.h>

#include <cstring>

namespace {

QStringList Strings(FcStrList* list) {
    QStringList strings;
    while (FcChar8* s = FcStrListNext(list)) {
        strings << QString::fromUtf8(reinterpret_cast<const char*>(s));
    }
    FcStrListDone(list);
    strings.sort();
    return strings;
}

QStringList FontFiles() {
    QStringList files;
    FcConfig* config = FcConfigReference(nullptr);
    if (FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem)) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
                files
                    << QStringLiteral("%1#%2").arg(reinterpret_cast<const char*>(file)).arg(index);
            }
        }
    }
    FcConfigDestroy(config);
    files.sort();
    return files;
}

// What a font request resolves to, and the pixels of a line of the window drawn in it.
QString Resolved(const QFont& font) {
    const QFontInfo info(font);
    QImage image(320, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(4, 30, QStringLiteral("Деление 16,1 : 7 = 2,3 Ошибка!"));
    }
    const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()),
                            static_cast<qsizetype>(image.sizeInBytes()));
    return QStringLiteral("%1 %2 %3 %4")
        .arg(font.families().join(QLatin1Char('/')), info.family(), info.styleName())
        .arg(
            QString::fromLatin1(QCryptographicHash::hash(pixels, QCryptographicHash::Md5).toHex()));
}

// The child: preloads or not, then writes what fontconfig and Qt see.
int WriteReport(int argc, char** argv, const char* file, bool preload) {
    const bool preloaded = preload && PreloadFontconfig();
    QGuiApplication application(argc, argv);

    QStringList report;
    report << QStringLiteral("configuration files:") << Strings(FcConfigGetConfigFiles(nullptr));
    report << QStringLiteral("font files:") << FontFiles();
    report << QStringLiteral("families:") << QFontDatabase::families();
    report << QStringLiteral("fonts:");
    for (const QFont& font : {WindowStyle::DefaultFont(), WindowStyle::SansFont(13),
                              WindowStyle::SerifFont(16), WindowStyle::SerifFont(24)}) {
        report << Resolved(font);
    }
    for (const char* family : {"Classroom Face", "serif", "sans-serif", "monospace"}) {
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(16);
        report << Resolved(font);
    }

    QFile out(QString::fromLocal8Bit(file));
    if (!out.open(QIODevice::WriteOnly)) {
        return 2;
    }
    out.write(QStringLiteral("preloaded: %1\n").arg(preloaded ? "yes" : "no").toUtf8());
    out.write(report.join(QLatin1Char('\n')).toUtf8());
    return 0;
}

// A fonts.conf of the user's own that adds a family name of its own to the system's set up.
const char* const UserConfiguration = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <alias binding="same"><family>Classroom Face</family><prefer><family>Liberation Serif</family></prefer></alias>
</fontconfig>
)";

// The fonts without any cache directory: fontconfig's own start-up adds its defaults.
const char* const WithoutCacheDirectory = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
</fontconfig>
)";

} // namespace

class FontconfigPreloadTest : public QObject {
    Q_OBJECT

private slots:
    void sameFontsAsQtsOwnStartUp_data();
    void sameFontsAsQtsOwnStartUp();

private:
    QTemporaryDir dir_;
};

void FontconfigPreloadTest::sameFontsAsQtsOwnStartUp_data() {
    QVERIFY(dir_.isValid());
    const auto write = [this](const QString& name, const char* text) {
        QFile file(dir_.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0) {
            qFatal("cannot write %s", qPrintable(file.fileName()));
        }
        return file.fileName();
    };
    const QString user = write(QStringLiteral("user.conf"), UserConfiguration);
    const QString noCache = write(QStringLiteral("no-cache.conf"), WithoutCacheDirectory);

    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("preloads");
    QTest::newRow("the system's configuration") << QString() << QString() << true;
    QTest::newRow("the user's own file") << "FONTCONFIG_FILE" << user << true;
    QTest::newRow("a file that cannot be read")
        << "FONTCONFIG_FILE" << dir_.filePath(QStringLiteral("missing.conf")) << false;
    QTest::newRow("no cache directory") << "FONTCONFIG_FILE" << noCache << false;
    QTest::newRow("fontconfig's debugging") << "FC_DEBUG"
                                            << "4" << false;
}

void FontconfigPreloadTest::sameFontsAsQtsOwnStartUp() {
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(bool, preloads);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Each child writes its own cache rather than the user's, so that neither sees the other's.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir_.filePath(QStringLiteral("cache")));
    if (!variable.isEmpty()) {
        environment.insert(variable, value);
    }
    QMap<QString, QByteArray> reports;
    for (const QString& mode : {QStringLiteral("preload"), QStringLiteral("qt")}) {
        const QString file = dir_.filePath(QStringLiteral("report-%1").arg(mode));
        QFile::remove(file);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--report"), file, mode});
        QVERIFY2(child.waitForFinished(60000), qPrintable(mode + QStringLiteral(" did not end")));
        QCOMPARE(child.exitCode(), 0);
        QFile report(file);
        QVERIFY(report.open(QIODevice::ReadOnly));
        reports[mode] = report.readAll();
    }
    const QByteArray preloaded = preloads ? "preloaded: yes\n" : "preloaded: no\n";
    QVERIFY2(reports["preload"].startsWith(preloaded), reports["preload"].left(20).constData());
    QVERIFY(reports["qt"].startsWith("preloaded: no\n"));
    const QByteArray withPreload = reports["preload"].mid(reports["preload"].indexOf('\n'));
    const QByteArray withoutPreload = reports["qt"].mid(reports["qt"].indexOf('\n'));
    QVERIFY(withoutPreload.contains("Liberation Serif"));
    QCOMPARE(withPreload, withoutPreload);
    if (variable == QLatin1String("FONTCONFIG_FILE") && preloads) {
        QVERIFY(withPreload.contains(value.toUtf8()));
        QVERIFY(withPreload.contains("Classroom Face Liberation Serif"));
    }
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--report") == 0) {
        return WriteReport(argc, argv, argv[2], std::strcmp(argv[3], "preload") == 0);
    }
    QCoreApplication application(argc, argv);
    FontconfigPreloadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "fontconfig_preload_test.moc"
