// The window as the pupil first sees it: texts, places, fonts, and what is kept hidden.
#include "colour_contrast_qt.h"
#include "expected_faces.h"
#include "window_fixture.h"
#include "window_layout.h"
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

namespace Layout = WindowLayout;

QString FaceOf(const Layout::Font& font) {
    return font.face == Layout::Face::Serif ? SerifFace() : SansFace();
}

// Every control on the window itself, as the layout has it.
void WindowLayoutTest::controlsOnTheWindow_data() {
    QTest::addColumn<const Layout::Control*>("control");
    for (const Layout::Control* control : Layout::WindowControls) {
        QTest::newRow(control->name) << control;
    }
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
    QFETCH(const Layout::Control*, control);
    const QString name = QLatin1String(control->name);

    ExampleWindow window;
    // The controls hidden at start-up are built when the test starts: they are looked at then.
    if (window.form->findChild<QWidget*>(name) == nullptr) {
        window.form->Button1Click();
    }
    QWidget* widget = window.form->findChild<QWidget*>(name);
    QVERIFY2(widget != nullptr, qPrintable(name));
    QCOMPARE(widget->parentWidget(), window.form.get());
    QCOMPARE(widget->pos(), QPoint(control->box.left, control->box.top));
    // The time left's text is the clock's (time_left_window_test); the separator's label, in
    // the Russian locale, is the layout's.
    if (control->kind != Layout::Kind::TimeLeft) {
        QCOMPARE(TextOf(widget), QString::fromUtf8(control->text));
    }
    const QFontInfo font(widget->font());
    QCOMPARE(font.family(), FaceOf(control->font));
    QVERIFY2(ShowsCyrillic(font.family()), qPrintable(font.family()));
    QCOMPARE(font.pixelSize(), control->font.pixelHeight);
    QCOMPARE(font.bold(), false);
    QCOMPARE(font.italic(), false);
    if (control->kind == Layout::Kind::Button || control->kind == Layout::Kind::GroupBox) {
        QCOMPARE(widget->size(), QSize(control->box.width, control->box.height));
    } else if (control->kind == Layout::Kind::Label) {
        // A label sizes itself to its text.
        QCOMPARE(widget->size(), widget->sizeHint());
    }
}

void WindowLayoutTest::rowControls_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < 10; ++row) {
        QTest::newRow(qPrintable(QStringLiteral("row %1").arg(row + 1))) << row;
    }
}

// Each row's controls, found by their names, in the layout's columns.
void WindowLayoutTest::rowControls() {
    QFETCH(int, row);
    ExampleWindow window;
    window.form->Button1Click();
    const auto index = static_cast<std::size_t>(row);
    const auto examples = ExampleRows();
    const QString texts[] = {QStringLiteral("%1.").arg(row + 1),
                             QString::fromStdString(examples[index].dividend),
                             QString::fromUtf8(Layout::ColonText),
                             QString::fromStdString(examples[index].divisor),
                             QString::fromUtf8(Layout::EqualsText),
                             QString(),
                             QString(),
                             QString()};
    for (const Layout::ColumnLayout& column : Layout::Columns) {
        const QString name = QString::fromStdString(Layout::RowControlName(index, column.column));
        QWidget* cell = window.form->GroupBox1->findChild<QWidget*>(name);
        QVERIFY2(cell != nullptr, qPrintable(name));
        QCOMPARE(cell->parentWidget(), window.form->GroupBox1);
        QCOMPARE(cell->pos(), QPoint(column.left, Layout::RowTop(index)));
        const QFontInfo font(cell->font());
        const bool entry = column.column == Layout::Column::Entry;
        const Layout::Font& expected = entry ? Layout::EntryFont : Layout::RowFont;
        QCOMPARE(font.family(), FaceOf(expected));
        QCOMPARE(font.pixelSize(), expected.pixelHeight);
        const QString text = texts[static_cast<std::size_t>(column.column)];
        if (entry) {
            QCOMPARE(cell, window.Entry(row));
            QCOMPARE(cell->size(), QSize(column.width, column.height));
            QCOMPARE(qobject_cast<QLineEdit*>(cell)->text(), text);
        } else {
            QCOMPARE(qobject_cast<QLabel*>(cell)->text(), text);
        }
    }

    // Verdict and answer show nothing: empty, and so nameless for a screen reader, but never
    // hidden from Qt (a reader that met them hidden would take them for hidden once graded);
    // the sheet holds their initial texts.
    const TForm1::RowControls& controls = window.form->Rows[index];
    QCOMPARE(window.form->run().sheet.rows[index].verdict, std::string("ВЕРНО!"));
    QVERIFY(window.form->run().sheet.rows[index].answer.starts_with("LB"));
    QCOMPARE(controls.verdict->palette().color(QPalette::WindowText),
             ColourContrast::ToQColor(Layout::Green));
    for (QLabel* empty : {controls.verdict, controls.answer}) {
        QVERIFY(empty->isVisible());
        QCOMPARE(QAccessible::queryAccessibleInterface(empty)->text(QAccessible::Name), QString());
    }
}

void WindowLayoutTest::windowGeometryAndColours() {
    ExampleWindow window;
    TForm1& form = *window.form;
    QCOMPARE(form.size(), QSize(Layout::Window.width, Layout::Window.height));
    QCOMPARE(form.pos(), QPoint(Layout::Window.left, Layout::Window.top));
    QCOMPARE(form.windowTitle(), QString());
    QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    QCOMPARE(QFontInfo(form.font()).family(), FaceOf(Layout::DefaultFont));
    QCOMPARE(QFontInfo(form.font()).pixelSize(), Layout::DefaultFont.pixelHeight);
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
    QVERIFY(form.Rows[0].dividend == nullptr && form.Rows[0].entry == nullptr);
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
    QCOMPARE(form.Rows[0].dividend->text(), QStringLiteral("16,1"));
    QCOMPARE(form.Rows[9].divisor->text(), QStringLiteral("17,31"));
    QCOMPARE(form.Rows[0].answer->text(), QString());
    QCOMPARE(form.Rows[9].answer->text(), QString());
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
    window.form->Button1Click();
    const auto examples = ExampleRows();
    QStringList problems;
    for (int row = 0; row < 10; ++row) {
        const auto& example = examples[static_cast<std::size_t>(row)];
        const QString expected = QStringLiteral("%1. %2 : %3 =")
                                     .arg(row + 1)
                                     .arg(QString::fromStdString(example.dividend),
                                          QString::fromStdString(example.divisor));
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
        if (qobject_cast<QMessageBox*>(label->window()) != nullptr) {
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
