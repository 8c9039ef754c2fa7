// The answer entries take no character that draws nothing, whichever way it comes: typed,
// pasted or inserted (as a drop or an input method does). Spaces stay as typed.
#include "window_fixture.h"

#include "invisible_characters.h"

#include <QClipboard>

#include <memory>

class AnswerEntryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void invisibleCharactersAreLeftOut_data();
    void invisibleCharactersAreLeftOut();
    void aPasteInsideTheTextLeavesTheCursorAfterIt_data();
    void aPasteInsideTheTextLeavesTheCursorAfterIt();
    void theRuleCoversQtsControlAndFormatCharacters();

private:
    // One started test for every row of the table: a window costs seconds under Wine, and the
    // rows only need an empty entry.
    std::unique_ptr<ExampleWindow> window_;
};

namespace {

enum class Way { Pasted, Inserted, Typed };

// Each character as the text of a key event of its own, as a keyboard layout, xdotool or a
// compose sequence sends it; and the whole text as one key event, as some input methods do.
void Type(QLineEdit* entry, const QString& text) {
    const QList<uint> characters = text.toUcs4();
    for (uint c : characters) {
        const char32_t character = c;
        QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, QString::fromUcs4(&character, 1),
                            Qt::NoModifier);
    }
}

void Put(QLineEdit* entry, Way way, const QString& text) {
    switch (way) {
    case Way::Pasted:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
        break;
    case Way::Inserted:
        entry->insert(text);
        break;
    case Way::Typed:
        Type(entry, text);
        QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, text, Qt::NoModifier);
        break;
    }
}

const char* const WayNames[] = {"pasted", "inserted", "typed"};

} // namespace

void AnswerEntryTest::invisibleCharactersAreLeftOut_data() {
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    struct Case {
        const char* name;
        const char16_t* text;
        const char16_t* kept;
    };
    const Case cases[] = {
        {"zero-width space", u"10\u200B,5", u"10,5"},
        {"word joiner", u"10,\u20605", u"10,5"},
        {"soft hyphen", u"2\u00AD,3", u"2,3"},
        {"left-to-right mark", u"\u200E2,3", u"2,3"},
        {"right-to-left mark", u"2,3\u200F", u"2,3"},
        {"Arabic letter mark", u"2\u061C,3", u"2,3"},
        {"direction isolates", u"\u20682,3\u2069", u"2,3"},
        {"direction embedding", u"\u202A2,3\u202C", u"2,3"},
        {"zero-width no-break space", u"\uFEFF2,3", u"2,3"},
        {"variation selector", u"2\uFE0F,3", u"2,3"},
        {"tag characters", u"2,3\U000E0001\U000E0061", u"2,3"},
        {"tab", u"2,3\t", u"2,3"},
        {"line feed", u"2,3\n", u"2,3"},
        {"carriage return and line feed", u"2,3\r\n", u"2,3"},
        {"next line", u"2,3\u0085", u"2,3"},
        {"line separator", u"2,3\u2028", u"2,3"},
        {"paragraph separator", u"2\u2029,3", u"2,3"},
        {"nothing visible", u"\u200B\u2060\t", u""},
        {"spaces", u" 2, 3 ", u" 2, 3 "},
        {"no-break and thin spaces", u"2\u00A0,\u20093", u"2\u00A0,\u20093"},
        {"letters", u"два E", u"два E"},
        {"full stop", u"2.3", u"2.3"},
        {"a character beyond 16 bits", u"\U0001D7D8,5", u"\U0001D7D8,5"},
    };
    for (int way = 0; way < 3; ++way) {
        for (const Case& c : cases) {
            QTest::addRow("%s, %s", c.name, WayNames[way])
                << way << QString::fromUtf16(c.text) << QString::fromUtf16(c.kept);
        }
    }
}

void AnswerEntryTest::initTestCase() {
    window_ = std::make_unique<ExampleWindow>();
    window_->form->Button1->click();
}

void AnswerEntryTest::cleanupTestCase() {
    window_.reset();
}

void AnswerEntryTest::invisibleCharactersAreLeftOut() {
    QFETCH(int, way);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    ExampleWindow& window = *window_;
    QLineEdit* entry = window.Entry(3);
    entry->clear();
    QCOMPARE(window.form->run().sheet.rows[3].entry, std::string());
    entry->setFocus();

    Put(entry, Way(way), text);
    // Typed, the text comes twice: character by character, then as one key event.
    const QString expected = Way(way) == Way::Typed ? kept + kept : kept;
    QCOMPARE(entry->text(), expected);
    QCOMPARE(entry->cursorPosition(), expected.size());
    QCOMPARE(window.form->run().sheet.rows[3].entry, expected.toStdString());
}

// The cursor stays after what was pasted, whatever was left out of it: one unit for each
// character of 16 bits, two for one beyond (a surrogate pair), before and after the cursor.
void AnswerEntryTest::aPasteInsideTheTextLeavesTheCursorAfterIt_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("cursor");
    QTest::newRow("marks of 16 bits")
        << QString::fromUtf16(u"\u200E,\u200B") << QStringLiteral("2,3") << 2;
    QTest::newRow("a tag character before")
        << QString::fromUtf16(u"\U000E0001,") << QStringLiteral("2,3") << 2;
    QTest::newRow("tag characters after")
        << QString::fromUtf16(u",\U000E0061\U000E007F") << QStringLiteral("2,3") << 2;
    QTest::newRow("a variation selector beyond 16 bits")
        << QString::fromUtf16(u"\U000E0100,\U000E01EF") << QStringLiteral("2,3") << 2;
    QTest::newRow("a visible character beyond 16 bits kept")
        << QString::fromUtf16(u"\U000E0001\U0001D7D8") << QString::fromUtf16(u"2\U0001D7D83") << 3;
}

void AnswerEntryTest::aPasteInsideTheTextLeavesTheCursorAfterIt() {
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QFETCH(int, cursor);
    ExampleWindow& window = *window_;
    QLineEdit* entry = window.Entry(0);
    entry->clear();
    entry->setFocus();
    QTest::keyClicks(entry, QStringLiteral("23"));
    entry->setCursorPosition(1);

    Put(entry, Way::Pasted, pasted);
    QCOMPARE(entry->text(), kept);
    QCOMPARE(entry->cursorPosition(), cursor);
    // What is typed next goes where the cursor is seen to be.
    QTest::keyClicks(entry, QStringLiteral("0"));
    QCOMPARE(entry->text(), kept.left(cursor) + QLatin1Char('0') + kept.mid(cursor));
}

// The default-ignorable code points (Default_Ignorable_Code_Point, DerivedCoreProperties.txt)
// that Qt's tables class as non-spacing marks or leave unassigned: the combining grapheme joiner,
// the Khmer inherent vowels, the variation selectors, the code points reserved before the
// specials and the unassigned ones among the tags.
namespace {

struct CodePoints {
    char32_t first;
    char32_t last;
};
constexpr CodePoints IgnorableMarksAndReserved[] = {
    {0x034F, 0x034F}, {0x17B4, 0x17B5}, {0x180B, 0x180D},   {0x180F, 0x180F},   {0x2065, 0x2065},
    {0xFE00, 0xFE0F}, {0xFFF0, 0xFFF8}, {0xE0000, 0xE0000}, {0xE0002, 0xE001F}, {0xE0080, 0xE0FFF},
};

bool IgnorableMarkOrReserved(char32_t c) {
    for (const CodePoints& range : IgnorableMarksAndReserved) {
        if (range.first <= c && c <= range.last) {
            return true;
        }
    }
    return false;
}

} // namespace

// Over every code point: each one Qt's Unicode tables class as a control or format character
// or as a line or paragraph separator draws nothing; of the letters, numbers, punctuation,
// symbols, spaces and marks that take room, only the Hangul fillers, which draw a blank of no
// width, are among them. Of the non-spacing marks, exactly the default-ignorable ones draw
// nothing; every default-ignorable code point left unassigned draws nothing too (others that
// Qt's tables, of an older Unicode, leave unassigned may be format characters of a newer one).
void AnswerEntryTest::theRuleCoversQtsControlAndFormatCharacters() {
    const QList<char32_t> blankLetters = {0x115F, 0x1160, 0x3164, 0xFFA0};
    const auto codePoint = [](char32_t c) {
        return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    };
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            if (!DrawsNothing(c)) {
                QFAIL(qPrintable(codePoint(c) +
                                 QStringLiteral(" is a control or format character, but the "
                                                "entry takes it")));
            }
            break;
        case QChar::Mark_NonSpacing:
            if (DrawsNothing(c) != IgnorableMarkOrReserved(c)) {
                QFAIL(qPrintable(codePoint(c) +
                                 QStringLiteral(" (a non-spacing mark): the rule "
                                                "says it %1")
                                     .arg(DrawsNothing(c) ? "draws nothing" : "draws")));
            }
            break;
        case QChar::Other_NotAssigned:
            if (IgnorableMarkOrReserved(c) && !DrawsNothing(c)) {
                QFAIL(qPrintable(codePoint(c) + QStringLiteral(" is default-ignorable, but the "
                                                               "entry takes it")));
            }
            break;
        default:
            if (DrawsNothing(c) != blankLetters.contains(c)) {
                QFAIL(qPrintable(QStringLiteral("%1 (category %2): the rule says it %3")
                                     .arg(codePoint(c))
                                     .arg(int(QChar::category(c)))
                                     .arg(DrawsNothing(c) ? "draws nothing" : "draws")));
            }
        }
    }
}

QTEST_MAIN(AnswerEntryTest)
#include "answer_entry_test.moc"
