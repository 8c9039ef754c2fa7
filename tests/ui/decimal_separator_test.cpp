// The separator the pupil types is the one of the locale the program runs in; the window says
// which one it is. ctest runs this suite under LC_ALL=ru_RU.UTF-8 and under LC_ALL=en_US.UTF-8.
#include "window_fixture.h"

// Each slot builds its own window on the system locale. The expected separator is worked out from
// LC_ALL, apart from QLocale, so a locale that was not picked up shows as a mismatch.
class DecimalSeparatorTest : public QObject {
    Q_OBJECT

private slots:
    void theSystemLocaleGivesTheSeparator();
    void answersAreWrittenAndGradedWithIt();
    void theKeypadsDecimalKeyTypesTheLocalesSeparator_data();
    void theKeypadsDecimalKeyTypesTheLocalesSeparator();
    void quotientsTypedOnTheKeypadAreRight();
};

namespace {

// Null for any locale but Russian or English; the first test turns that into a message on how to
// run the suite.
QString ExpectedSeparator() {
    const QByteArray locale = qgetenv("LC_ALL");
    if (locale.startsWith("ru")) {
        return QStringLiteral(",");
    }
    if (locale.startsWith("en")) {
        return QStringLiteral(".");
    }
    return QString();
}

// The examples are written with commas: "16,1" becomes "16.1" for a point, while a whole number
// such as "5" comes back unchanged.
QString WithSeparator(const std::string& commaText, const QString& separator) {
    return QString::fromStdString(commaText).replace(',', separator);
}

} // namespace

void DecimalSeparatorTest::theSystemLocaleGivesTheSeparator() {
    const QString separator = ExpectedSeparator();
    QVERIFY2(!separator.isEmpty(), "run with LC_ALL set to a Russian or an English locale");
    // Checked before the window is built, to tell a wrong system locale from a window that ignores
    // it.
    QCOMPARE(QLocale::system().decimalPoint(), separator);

    ExampleWindow window(QLocale::system());
    QCOMPARE(window.form->Label78->text(),
             QStringLiteral("разделитель символ \"%1\"").arg(separator));
}

// Button1 has to be pressed before anything is typed, since it starts the test and fills in the
// examples.
void DecimalSeparatorTest::answersAreWrittenAndGradedWithIt() {
    const QString separator = ExpectedSeparator();
    const QString other =
        separator == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
    ExampleWindow window(QLocale::system());
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(form.Rows[0].dividend->text(), WithSeparator("16,1", separator));

    const auto examples = ExampleRows();
    // Rows 1 to 8 with the locale's separator, rows 9 and 10 with the other one.
    for (int row = 0; row < 10; ++row) {
        // The examples' quotients are typed digit for digit, so in rows 9 and 10 only the
        // separator can make an answer wrong.
        const QString right = WithSeparator(examples[static_cast<std::size_t>(row)].quotient,
                                            row < 8 ? separator : other);
        QTest::mouseClick(window.Entry(row), Qt::LeftButton);
        QTest::keyClicks(window.Entry(row), right);
    }
    const MessageSeen seen = window.PressDoneAndCloseTheMessage();
    // Without a message there is no text to compare, and the labels below would be read before
    // grading.
    QVERIFY(seen.seen);

    QCOMPARE(form.Rows[0].answer->text(), WithSeparator("2,3", separator));
    QCOMPARE(form.Rows[5].answer->text(), WithSeparator("0,037", separator));
    QCOMPARE(form.Rows[0].verdict->text(), QStringLiteral("Верно!"));
    QCOMPARE(form.Rows[7].answer->text(), WithSeparator("3,4", separator));
    QCOMPARE(form.Rows[8].verdict->text(), QStringLiteral("Ошибка!"));
    // Row 10's quotient is the whole number 5, the same under either separator.
    QCOMPARE(form.Rows[9].verdict->text(), QStringLiteral("Верно!"));
    // Eight answers with the locale's separator and the whole number make nine; row 9 is the one
    // error, which gives the mark 4.
    QCOMPARE(form.run().CorrectCount, 9);
    QCOMPARE(seen.text, QStringLiteral("Ваша оценка 4"));
}

// The keypad's decimal key is Key_Period under an English layout and Key_Comma under a
// Russian one; either way it types the locale's separator. The main keyboard's keys type what
// they show, and grading stays exact text.
void DecimalSeparatorTest::theKeypadsDecimalKeyTypesTheLocalesSeparator_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed"); // "" for the locale's separator
    QTest::newRow("keypad, English layout")
        << int(Qt::Key_Period) << int(Qt::KeypadModifier) << QString();
    QTest::newRow("keypad, Russian layout")
        << int(Qt::Key_Comma) << int(Qt::KeypadModifier) << QString();
    // The same key as in the first row without the keypad modifier, so the point stays a point
    // even where the locale uses a comma.
    QTest::newRow("main keyboard's point") << int(Qt::Key_Period) << int(Qt::NoModifier) << ".";
    QTest::newRow("main keyboard's comma") << int(Qt::Key_Comma) << int(Qt::NoModifier) << ",";
    QTest::newRow("keypad digit") << int(Qt::Key_5) << int(Qt::KeypadModifier) << "5";
}

void DecimalSeparatorTest::theKeypadsDecimalKeyTypesTheLocalesSeparator() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    // A fresh window for every row of the table, so that the entry starts empty and the test is
    // running.
    ExampleWindow window(QLocale::system());
    QTest::mouseClick(window.form->Button1, Qt::LeftButton);
    QLineEdit* entry = window.Entry(6);
    QTest::mouseClick(entry, Qt::LeftButton);
    // A digit goes first, so the separator lands after it: the first row gives "3," under the
    // Russian locale and "3." under the English one, and the digit row gives "35".
    QTest::keyClick(entry, Qt::Key_3);
    QTest::keyClick(entry, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(entry->text(), "3" + (typed.isEmpty() ? ExpectedSeparator() : typed));
    // The text on screen and the one kept in the run must agree after the key was translated, as
    // the run keeps its own copy.
    QCOMPARE(window.form->run().sheet.rows[6].entry, entry->text().toStdString());
}

void DecimalSeparatorTest::quotientsTypedOnTheKeypadAreRight() {
    ExampleWindow window(QLocale::system());
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    const auto examples = ExampleRows();
    for (int row = 0; row < 10; ++row) {
        QTest::mouseClick(window.Entry(row), Qt::LeftButton);
        for (char c : examples[static_cast<std::size_t>(row)].quotient) {
            // A comma in the example is pressed as Key_Period under both locales, so under the
            // Russian one it must be translated to be right. Digit keys are consecutive: '7' gives
            // Key_0 + 7, which is Key_7. This holds only for quotients made of digits and commas.
            const Qt::Key key = c == ',' ? Qt::Key_Period : Qt::Key(Qt::Key_0 + (c - '0'));
            QTest::keyClick(window.Entry(row), key, Qt::KeypadModifier);
        }
    }
    const MessageSeen seen = window.PressDoneAndCloseTheMessage();
    QVERIFY(seen.seen);
    // The top mark needs the translated separators to match the expected text: "0,037" is pressed
    // as 0, period, 0, 3, 7.
    QCOMPARE(seen.text, QStringLiteral("Ваша оценка 5"));
    QCOMPARE(form.Rows[2].verdict->text(), QStringLiteral("Верно!"));
}

// Unlike a test of plain values, this one shows widgets and sends them key events, so it needs the
// application object that this macro creates.
QTEST_MAIN(DecimalSeparatorTest)
#include "decimal_separator_test.moc"
