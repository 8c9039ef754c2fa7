// The window as the pupil first sees it: texts, places, fonts, and what is kept hidden.
#include "expected_faces.h"
#include "spoken_numbers.h"
#include "window_fixture.h"
#include "window_style.h"

#include <QAccessible>
#include <QFontInfo>
#include <QScopeGuard>
#include <QWidget>

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void controlsOnTheWindow_data();
    void controlsOnTheWindow();
    void rowControls_data();
    void rowControls();
    void windowGeometryAndColours();
    void onlyTitleInstructionsAndStartShowAtFirst();
    void problemsStayOutOfTheControlsUntilTheStart();
    void everyEntryIsLabelledByItsProblemOnceStarted();
    void nothingIsClipped();
};

void WindowLayoutTest::controlsOnTheWindow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QSize>("size"); // empty: a label, which sizes itself to its text
    // The controls hidden at start-up are built when the test starts: they are looked at then.
    QTest::addColumn<bool>("started");

    const QString serif = SerifFace();
    const QString sans = SansFace();
    QTest::newRow("Label1") << "Label1" << QPoint(8, 8) << "Тест № 5" << serif << 19 << QSize()
                            << false;
    QTest::newRow("Label2") << "Label2" << QPoint(216, 8) << "5 класс" << serif << 21 << QSize()
                            << false;
    QTest::newRow("Label3") << "Label3" << QPoint(80, 32) << "\"Деление десятичных дробей\""
                            << serif << 24 << QSize() << false;
    QTest::newRow("Label4") << "Label4" << QPoint(16, 64)
                            << "Задание: выполните действия за 10 минут" << sans << 13 << QSize()
                            << false;
    QTest::newRow("Label5") << "Label5" << QPoint(16, 80)
                            << "введите правильный ответ с клавиатуры в поле рядом с примером."
                            << sans << 13 << QSize() << false;
    QTest::newRow("Label6")
        << "Label6" << QPoint(16, 96)
        << "чтоб начать тест нажмите кнопку начать, по окончанию нажмите кнопку готово" << sans
        << 13 << QSize() << false;
    QTest::newRow("Label78") << "Label78" << QPoint(16, 112) << "разделитель символ \",\"" << sans
                             << 13 << QSize() << false;
    QTest::newRow("Button1") << "Button1" << QPoint(248, 136) << "Начать" << sans << 11
                             << QSize(75, 25) << false;
    QTest::newRow("GroupBox1") << "GroupBox1" << QPoint(40, 168) << "Деление десятичных дробей"
                               << sans << 11 << QSize(481, 273) << true;
    QTest::newRow("Label77") << "Label77" << QPoint(40, 440) << "Оценка  : " << sans << 11
                             << QSize() << true;
    QTest::newRow("Button2") << "Button2" << QPoint(256, 456) << "Готово!" << sans << 11
                             << QSize(75, 25) << true;
}

QWidget* Control(TForm1& form, const QString& name) {
    const std::pair<const char*, QWidget*> controls[] = {
        {"Label1", form.Label1},   {"Label2", form.Label2},   {"Label3", form.Label3},
        {"Label4", form.Label4},   {"Label5", form.Label5},   {"Label6", form.Label6},
        {"Label78", form.Label78}, {"Button1", form.Button1}, {"GroupBox1", form.GroupBox1},
        {"Label77", form.Label77}, {"Button2", form.Button2},
    };
    for (const auto& [controlName, widget] : controls) {
        if (name == QLatin1String(controlName)) {
            return widget;
        }
    }
    return nullptr;
}

QString TextOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        return button->text();
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        return box->title();
    }
    return {};
}

void WindowLayoutTest::controlsOnTheWindow() {
    QFETCH(QString, name);
    QFETCH(QPoint, topLeft);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(QSize, size);
    QFETCH(bool, started);

    ExampleWindow window;
    if (started) {
        window.form->Button1Click();
    }
    QWidget* control = Control(*window.form, name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->parentWidget(), window.form.get());
    QCOMPARE(control->pos(), topLeft);
    QCOMPARE(TextOf(control), text);
    const QFontInfo font(control->font());
    QCOMPARE(font.family(), family);
    QVERIFY2(ShowsCyrillic(font.family()), qPrintable(font.family()));
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.bold(), false);
    QCOMPARE(font.italic(), false);
    if (size.isValid()) {
        QCOMPARE(control->size(), size);
    } else {
        QCOMPARE(control->size(), control->sizeHint());
    }
}

void WindowLayoutTest::rowControls_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < 10; ++row) {
        QTest::newRow(qPrintable(QStringLiteral("row %1").arg(row + 1))) << row;
    }
}

void WindowLayoutTest::rowControls() {
    QFETCH(int, row);
    ExampleWindow window;
    window.form->Button1Click();

    const int top = 24 * (row + 1);
    QLineEdit* entry = window.Entry(row);
    QCOMPARE(entry->parentWidget(), window.form->GroupBox1);
    QCOMPARE(entry->geometry(), QRect(168, top, 121, 21));
    QCOMPARE(entry->text(), QString());

    // The labels of the row, found by their place in the panel.
    QMap<int, QLabel*> byLeft;
    for (auto* label : window.form->GroupBox1->findChildren<QLabel*>()) {
        if (label->y() == top) {
            byLeft.insert(label->x(), label);
        }
    }
    QCOMPARE(byLeft.keys(), (QList<int>{8, 32, 80, 96, 144, 312, 400}));
    const auto examples = ExampleRows();
    QCOMPARE(byLeft[8]->text(), QStringLiteral("%1.").arg(row + 1));
    QCOMPARE(byLeft[32]->text(), QString::fromStdString(examples[row].dividend));
    QCOMPARE(byLeft[80]->text(), QStringLiteral(":"));
    QCOMPARE(byLeft[96]->text(), QString::fromStdString(examples[row].divisor));
    QCOMPARE(byLeft[144]->text(), QStringLiteral("="));
    // Verdict and answer show nothing: empty, and so nameless for a screen reader, but never
    // hidden from Qt (a reader that met them hidden would take them for hidden once graded);
    // the sheet holds their initial texts.
    QCOMPARE(window.form->run().sheet.rows[row].verdict, std::string("ВЕРНО!"));
    QVERIFY(window.form->run().sheet.rows[row].answer.starts_with("LB"));
    QCOMPARE(byLeft[312]->palette().color(QPalette::WindowText), WindowStyle::Green);
    for (QLabel* empty : {byLeft[312], byLeft[400]}) {
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QString());
        QCOMPARE(QAccessible::queryAccessibleInterface(empty)->text(QAccessible::Name), QString());
    }
    for (QLabel* label : byLeft) {
        const QFontInfo font(label->font());
        QCOMPARE(font.family(), SerifFace());
        QCOMPARE(font.pixelSize(), 16);
    }
}

void WindowLayoutTest::windowGeometryAndColours() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QCOMPARE(form.size(), QSize(553, 489));
    QCOMPARE(form.pos(), QPoint(331, 164));
    QCOMPARE(form.windowTitle(), QString());
    QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    QCOMPARE(QFontInfo(form.font()).pixelSize(), 11);
    QCOMPARE(form.Timer1->interval(), 600000);
    QVERIFY(!form.Timer1->isActive());
    form.Button1Click();
    QVERIFY(form.rect().contains(form.Button2->geometry()));
}

void WindowLayoutTest::onlyTitleInstructionsAndStartShowAtFirst() {
    ExampleWindow window;
    TForm1& form = *window.form;
    const QList<QWidget*> shown = {form.Label1, form.Label2, form.Label3,  form.Label4,
                                   form.Label5, form.Label6, form.Label78, form.Button1};
    for (QWidget* control : shown) {
        QVERIFY2(control->isVisible(), qPrintable(TextOf(control)));
    }
    // Nothing else: not the problems panel, "Готово!", the grade label or the time left.
    for (QWidget* control : form.findChildren<QWidget*>()) {
        QVERIFY2(
            !control->isVisible() || shown.contains(control),
            qPrintable(control->metaObject()->className() + QStringLiteral(" ") + TextOf(control)));
    }
    QVERIFY(form.Button1->hasFocus() || QApplication::focusWidget() == nullptr ||
            QApplication::focusWidget() == form.Button1);
}

// Hidden labels are still read out through the accessibility interface, so before the start
// no control may hold a problem, while the sheet already does: the rows are not built yet.
void WindowLayoutTest::problemsStayOutOfTheControlsUntilTheStart() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QCOMPARE(QString::fromStdString(form.run().sheet.rows[0].dividend), QStringLiteral("16,1"));

    QVERIFY(form.findChildren<QLineEdit*>().isEmpty());
    QVERIFY(form.findChildren<QGroupBox*>().isEmpty());
    QVERIFY(form.Label8 == nullptr && form.Edit1 == nullptr);
    QStringList texts;
    for (auto* label : form.findChildren<QLabel*>()) {
        texts << label->text() << label->accessibleName();
    }
    for (const ProblemRow& row : form.run().sheet.rows) {
        QVERIFY2(!texts.contains(QString::fromStdString(row.dividend)), row.dividend.c_str());
        QVERIFY2(!texts.contains(QString::fromStdString(row.divisor)), row.divisor.c_str());
    }

    form.Button1Click();
    for (int row = 0; row < 10; ++row) {
        const auto& sheetRow = form.run().sheet.rows[static_cast<std::size_t>(row)];
        QVERIFY(!QString::fromStdString(sheetRow.dividend).startsWith("LB"));
        QVERIFY(!QString::fromStdString(sheetRow.divisor).startsWith("LB"));
    }
    QCOMPARE(form.Label8->text(), QStringLiteral("16,1"));
    QCOMPARE(form.Label73->text(), QStringLiteral("17,31"));
    QCOMPARE(form.Label12->text(), QString());
    QCOMPARE(form.Label76->text(), QString());
}

// Screen readers read the problem when the entry gets the focus, from the label it is labelled
// by, and its own name where it shows an empty entry, after the row's labels: «поле ответа»,
// not the problem a second time. Through UI Automation (Windows) the entry's name is the problem,
// and the labels that show it are left out of what readers find (ui/windows/uia_rows.h).
void WindowLayoutTest::everyEntryIsLabelledByItsProblemOnceStarted() {
#ifdef Q_OS_WIN
    // As with a screen reader listening, when Qt makes each control's interface as it is made.
    QAccessible::setActive(true);
    const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
#endif
    ExampleWindow window;
    // The title reads «№» as «номер», which speech servers would give as "No".
    QCOMPARE(window.form->Label1->text(), QStringLiteral("Тест № 5"));
    QCOMPARE(QAccessible::queryAccessibleInterface(window.form->Label1)->text(QAccessible::Name),
             QStringLiteral("Тест номер 5"));
    window.form->Button1Click();
    const auto examples = ExampleRows();
    QStringList problems;
    for (int row = 0; row < 10; ++row) {
        const auto& example = examples[static_cast<std::size_t>(row)];
        // In words, which speech servers pass on whole.
        const QString expected = QString::fromStdString(SpokenProblem(
            static_cast<std::size_t>(row) + 1, example.dividend, example.divisor, ","));
        QVERIFY(!expected.contains(QStringLiteral(",")));
        problems << expected;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window.Entry(row));
        QVERIFY(accessible != nullptr);
#ifdef Q_OS_WIN
        QCOMPARE(accessible->text(QAccessible::Name), expected);
#else
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("поле ответа"));
#endif
        QStringList labels;
        for (const auto& [label, relation] : accessible->relations(QAccessible::Label)) {
            // The group box labels every entry in it; readers leave out what the entry is in.
            if (label->role() != QAccessible::Grouping) {
                labels << label->text(QAccessible::Name);
                // Never drawn: the row's own labels show the problem.
                QVERIFY(label->state().invisible);
            }
        }
        QCOMPARE(labels, QStringList{expected});
    }
#ifdef Q_OS_WIN
    // What UI Automation's tree holds of the panel: the entries by their problems, and each
    // row's verdict and answer once they are written.
    const auto shown = [&] {
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(window.form->GroupBox1);
        QStringList names;
        for (int i = 0; i < panel->childCount(); ++i) {
            if (QAccessibleInterface* child = panel->child(i); !child->state().invisible) {
                names << child->text(QAccessible::Name);
            }
        }
        return names;
    };
    QCOMPARE(shown(), problems);
    window.PressDoneAndCloseTheMessage();
    const QStringList graded = shown();
    QCOMPARE(graded.size(), 30);
    for (int row = 0; row < 10; ++row) {
        QCOMPARE(graded[3 * row], problems[row]);
        QCOMPARE(graded[3 * row + 1], QStringLiteral("Ошибка!"));
        QVERIFY(!graded[3 * row + 2].isEmpty());
    }
#endif
}

// Every label is at least as large as its text needs and lies inside its parent, after
// grading, when the most is shown. The suite also runs at twice the size (QT_SCALE_FACTOR=2).
void WindowLayoutTest::nothingIsClipped() {
    ExampleWindow window;
    TForm1& form = *window.form;
    form.Button1Click();
    MessageSeen seen;
    CloseNextMessageBox(form, seen);
    form.Button2Click();
    QVERIFY(seen.seen);
    for (auto* label : form.findChildren<QLabel*>()) {
        // The entries' problem labels, in words for screen readers, are never drawn.
        if (qobject_cast<QMessageBox*>(label->window()) != nullptr ||
            (label->buddy() != nullptr && label->isHidden())) {
            continue;
        }
        const QString what = label->text();
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(what));
        QVERIFY2(label->height() >= label->sizeHint().height(), qPrintable(what));
        QVERIFY2(label->parentWidget()->rect().contains(label->geometry()), qPrintable(what));
    }
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
