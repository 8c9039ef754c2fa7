// The separator the pupil types is the one of the locale the program runs in; the window says
// which one it is. ctest runs this suite under LC_ALL=ru_RU.UTF-8 and under LC_ALL=en_US.UTF-8.
#include "window_fixture.h"

class DecimalSeparatorTest : public QObject {
    Q_OBJECT

private slots:
    void theSystemLocaleGivesTheSeparator();
    void answersAreWrittenAndGradedWithIt();
};

namespace {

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

QString WithSeparator(const std::string& commaText, const QString& separator) {
    return QString::fromStdString(commaText).replace(',', separator);
}

} // namespace

void DecimalSeparatorTest::theSystemLocaleGivesTheSeparator() {
    const QString separator = ExpectedSeparator();
    QVERIFY2(!separator.isEmpty(), "run with LC_ALL set to a Russian or an English locale");
    QCOMPARE(QLocale::system().decimalPoint(), separator);

    ExampleWindow window(QLocale::system());
    QCOMPARE(window.form->Label78->text(),
             QStringLiteral("разделитель символ \"%1\"").arg(separator));
}

void DecimalSeparatorTest::answersAreWrittenAndGradedWithIt() {
    const QString separator = ExpectedSeparator();
    const QString other =
        separator == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
    ExampleWindow window(QLocale::system());
    TForm1& form = *window.form;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(form.Label8->text(), WithSeparator("16,1", separator));

    const auto examples = ExampleRows();
    // Rows 1 to 8 with the locale's separator, rows 9 and 10 with the other one.
    for (int row = 0; row < 10; ++row) {
        const QString right = WithSeparator(examples[static_cast<std::size_t>(row)].quotient,
                                            row < 8 ? separator : other);
        QTest::mouseClick(window.Entry(row), Qt::LeftButton);
        QTest::keyClicks(window.Entry(row), right);
    }
    const MessageSeen seen = window.PressDoneAndCloseTheMessage();
    QVERIFY(seen.seen);

    QCOMPARE(form.Label12->text(), WithSeparator("2,3", separator));
    QCOMPARE(form.Label48->text(), WithSeparator("0,037", separator));
    QCOMPARE(form.Label13->text(), QStringLiteral("Верно!"));
    QCOMPARE(form.Label62->text(), WithSeparator("3,4", separator));
    QCOMPARE(form.Label68->text(), QStringLiteral("Ошибка!"));
    // Row 10's quotient is the whole number 5, the same under either separator.
    QCOMPARE(form.Label75->text(), QStringLiteral("Верно!"));
    QCOMPARE(form.run().CorrectCount, 9);
    QCOMPARE(seen.text, QStringLiteral("Ваша оценка 4"));
}

QTEST_MAIN(DecimalSeparatorTest)
#include "decimal_separator_test.moc"
