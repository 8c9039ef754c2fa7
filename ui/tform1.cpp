#include "tform1.h"

#include "announcer.h"
#include "answer_entry.h"
#include "grading.h"
#include "message_box.h"
#include "problem_generation.h"
#include "problems_panel.h"
#include "test_lifecycle.h"
#include "text_named_label.h"
#include "time_left.h"
#include "time_left_label.h"
#include "window_layout.h"
#include "window_style.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#ifdef Q_OS_WIN
#include "windows/uia_rows.h"
#endif

#include <chrono>
#include <ctime>

namespace {

namespace Layout = WindowLayout;
using WindowStyle::FontOf;

QPoint TopLeft(const Layout::Box& box) {
    return {box.left, box.top};
}

QRect Geometry(const Layout::Box& box) {
    return {box.left, box.top, box.width, box.height};
}

QPoint CellTopLeft(Layout::Column column, std::size_t rowIndex) {
    return {Layout::ColumnOf(column).left, Layout::RowTop(rowIndex)};
}

// A sheet as freshly made: the layout's placeholders, shown until the problems may be seen.
const TestSheet& Placeholders() {
    static const TestSheet placeholders;
    return placeholders;
}

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Labels size themselves to their text, like the layout's auto-sized labels.
void SetLabelText(QLabel* label, const QString& text) {
    if (label->text() != text) {
        label->setText(text);
        label->adjustSize();
    }
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QPoint topLeft, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->move(topLeft);
    label->adjustSize();
    return label;
}

QLabel* MakeCell(QWidget* parent, QPoint topLeft, const QFont& font) {
    auto* label = new TextNamedLabel(parent);
    label->setFont(font);
    label->move(topLeft);
    label->adjustSize();
    return label;
}

// A label of the window itself, named, placed and drawn as the layout has it.
QLabel* MakeLabel(QWidget* parent, const Layout::Control& control, const QString& text) {
    QLabel* label = MakeLabel(parent, text, TopLeft(control.box), FontOf(control.font));
    label->setObjectName(QLatin1String(control.name));
    return label;
}

QPushButton* MakeButton(QWidget* parent, const Layout::Control& control) {
    auto* button = new QPushButton(Text(control.text), parent);
    button->setObjectName(QLatin1String(control.name));
    button->setFont(FontOf(control.font));
    button->setGeometry(Geometry(control.box));
    // Enter presses the focused button, as on the desktops the layout comes from. The window is
    // no dialog, so it has no default button: Enter and Esc in an entry press nothing.
    button->setAutoDefault(true);
    return button;
}

} // namespace

TForm1::TForm1(RandomSource& random, const QLocale& locale, QWidget* parent)
    : QWidget(parent)
    , random_(random)
    , decimalSeparator_(locale.decimalPoint().toStdString()) {
    BuildControls();
    FormCreate();
}

void TForm1::BuildControls() {
    // The title stays empty: the desktop shows the application's name in its place, and screen
    // readers, which do not, are given it.
    setWindowTitle(QString());
    setAccessibleName(QGuiApplication::applicationDisplayName());
    move(WindowStyle::Position);
    resize(WindowStyle::ClientSize);
    setFont(WindowStyle::DefaultFont());
    setPalette(WindowStyle::FormPalette(palette()));
    setAutoFillBackground(true);

    Label1 = MakeLabel(this, Layout::Label1, Text(Layout::Label1.text));
    Label2 = MakeLabel(this, Layout::Label2, Text(Layout::Label2.text));
    Label3 = MakeLabel(this, Layout::Label3, Text(Layout::Label3.text));
    Label4 = MakeLabel(this, Layout::Label4, Text(Layout::Label4.text));
    Label5 = MakeLabel(this, Layout::Label5, Text(Layout::Label5.text));
    Label6 = MakeLabel(this, Layout::Label6, Text(Layout::Label6.text));
    // Names the separator the entries are graded with, which is the user's locale's.
    Label78 = MakeLabel(
        this, Layout::Label78,
        Text(Layout::SeparatorTextBefore + decimalSeparator_ + Layout::SeparatorTextAfter));

    Button1 = MakeButton(this, Layout::Button1);

    Timer1 = new QTimer(this);
    // A coarse timer may fire up to 5 % early or late; the limit is ten minutes to the second.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(TimeLimit);

    TimeLeftTicker = new QTimer(this);
    TimeLeftTicker->setSingleShot(true);
    TimeLeftTicker->setTimerType(Qt::PreciseTimer);
    connect(TimeLeftTicker, &QTimer::timeout, this, &TForm1::ShowTimeLeft);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

// The controls that show only once the test has started, in the order the layout has them.
void TForm1::BuildTestControls() {
    GroupBox1 = new ProblemsPanel(Text(Layout::GroupBox1.text), this);
    GroupBox1->setObjectName(QLatin1String(Layout::GroupBox1.name));
    GroupBox1->setFont(FontOf(Layout::GroupBox1.font));
    GroupBox1->setGeometry(Geometry(Layout::GroupBox1.box));
    BuildRows();

    Label77 = MakeLabel(this, Layout::Label77, Text(InitialGradeLabelText));
    Button2 = MakeButton(this, Layout::Button2);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    LabelTimeLeft = new TimeLeftLabel(this);
    LabelTimeLeft->setObjectName(QLatin1String(Layout::TimeLeft.name));
    LabelTimeLeft->setFont(FontOf(Layout::TimeLeft.font));
    LabelTimeLeft->move(TopLeft(Layout::TimeLeft.box));
    TimeLeftAnnouncer = new Announcer(this);

    // Created into a window that is already shown, they stay hidden until ShowSheet shows them.
    for (QWidget* control :
         {static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(Label77),
          static_cast<QWidget*>(Button2), static_cast<QWidget*>(LabelTimeLeft)}) {
        control->hide();
    }

    QWidget::setTabOrder(Button1, Rows.front().entry);
    for (std::size_t i = 1; i < ProblemCount; ++i) {
        QWidget::setTabOrder(Rows[i - 1].entry, Rows[i].entry);
    }
    QWidget::setTabOrder(Rows.back().entry, Button2);
}

void TForm1::BuildRows() {
    const QFont rowFont = FontOf(Layout::RowFont);
    using Layout::Column;
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        RowControls& r = Rows[i];
        const ProblemRow& row = Placeholders().rows[i];
        const QString number = QStringLiteral("%1.").arg(i + 1);
        const auto makeLabel = [&](Column column, const QString& text) {
            QLabel* label = MakeLabel(GroupBox1, text, CellTopLeft(column, i), rowFont);
            label->setObjectName(Text(Layout::RowControlName(i, column)));
            return label;
        };

        r.number = makeLabel(Column::Number, number);
        r.dividend = makeLabel(Column::Dividend, Text(row.dividend));
        r.colon = makeLabel(Column::Colon, Text(Layout::ColonText));
        r.divisor = makeLabel(Column::Divisor, Text(row.divisor));
        r.equals = makeLabel(Column::Equals, Text(Layout::EqualsText));

        auto* entry = new AnswerEntry(Text(decimalSeparator_), GroupBox1);
        entry->setObjectName(Text(Layout::RowControlName(i, Column::Entry)));
        const Layout::ColumnLayout& entryColumn = Layout::ColumnOf(Column::Entry);
        entry->setGeometry(
            {CellTopLeft(Column::Entry, i), QSize{entryColumn.width, entryColumn.height}});
        entry->setFont(FontOf(Layout::EntryFont));
        entry->SetProblemText(number);
        r.entry = entry;
#ifdef Q_OS_WIN
        ReadRowThroughEntry(entry, {r.number, r.dividend, r.colon, r.divisor, r.equals});
#endif

        // Verdict and answer stay empty, and so nameless and invisible, until grading; ShowRows
        // writes them then.
        const auto makeCell = [&](Column column) {
            QLabel* cell = MakeCell(GroupBox1, CellTopLeft(column, i), rowFont);
            cell->setObjectName(Text(Layout::RowControlName(i, column)));
            return cell;
        };
        r.verdict = makeCell(Column::Verdict);
        r.verdict->setPalette(WindowStyle::VerdictPalette(r.verdict->palette(), row.verdictColour));
        r.answer = makeCell(Column::Answer);

        connect(entry, &QLineEdit::textChanged, this,
                [this, i](const QString& text) { run_.sheet.rows[i].entry = text.toStdString(); });
    }
}

void TForm1::FormCreate() {
    GenerateProblems(run_, random_, std::time(nullptr), decimalSeparator_);
    ShowSheet();
}

SteadyTime TForm1::Now() const {
    return std::chrono::steady_clock::now();
}

void TForm1::Button1Click() {
    const bool starting = StateOf(run_.sheet) == TestState::Ready;
    StartTest(run_, Now());
    ShowSheet(); // builds the test's controls the first time they show
    if (starting) {
        Rows.front().entry->setFocus();
    }
}

void TForm1::Button2Click() {
    Grade();
}

void TForm1::Timer1Timer() {
    Grade();
}

void TForm1::Grade() {
    GradeTest(run_, decimalSeparator_, [this](const std::string& message) {
        // The pupil sees the verdicts behind the box while it is open.
        ShowSheet();
        ShowMessage(message);
    });
    ShowSheet();
    if (StateOf(run_.sheet) == TestState::Graded && TestControlsBuilt()) {
        // The entries are closed and «Готово!» is gone: the focus goes to the mark, which a
        // screen reader then reads, and from where it reviews the rows. Nothing shows it.
        Label77->setFocusPolicy(Qt::TabFocus);
        Label77->setFocus(Qt::OtherFocusReason);
    }
}

void TForm1::ShowMessage(const std::string& message) {
    // What grading writes after the box (the mark on the grade label) shows once it is closed.
    messageOpen_ = true;
    ShowMessageBox(this, QMessageBox::NoIcon, Text(message), [this] {
        messageOpen_ = false;
        ShowSheet();
    });
}

// Writes the sheet into the controls.
void TForm1::ShowSheet() {
    if (messageOpen_) {
        return;
    }
    const TestSheet& sheet = run_.sheet;
    if (!TestControlsBuilt() &&
        (sheet.panelVisible || sheet.doneButtonVisible || sheet.gradeLabelVisible)) {
        BuildTestControls();
    }
    Button1->setVisible(sheet.startButtonVisible);
    if (TestControlsBuilt()) {
        ShowRows();
        GroupBox1->setVisible(sheet.panelVisible);
        GroupBox1->setEnabled(sheet.panelEnabled);
        Button2->setVisible(sheet.doneButtonVisible);
        SetLabelText(Label77, Text(sheet.gradeLabel));
        Label77->setVisible(sheet.gradeLabelVisible);
    }

    if (sheet.timeLimitRunning && !Timer1->isActive()) {
        Timer1->start();
    } else if (!sheet.timeLimitRunning && Timer1->isActive()) {
        Timer1->stop();
    }
    ShowTimeLeft();
}

// Until the problems panel is shown, the problems stay out of the controls altogether (hidden
// labels are still read out by screen readers): the rows are not even built before the start,
// and once built, the dividend and divisor labels hold their placeholders until the panel shows.
void TForm1::ShowRows() {
    const TestSheet& sheet = run_.sheet;
    const bool problemsShown = sheet.panelVisible;
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        const RowControls& r = Rows[i];
        const ProblemRow& problem = problemsShown ? sheet.rows[i] : Placeholders().rows[i];
        SetLabelText(r.dividend, Text(problem.dividend));
        SetLabelText(r.divisor, Text(problem.divisor));
        const QString number = r.number->text();
        static_cast<AnswerEntry*>(r.entry)->SetProblemText(
            problemsShown ? QStringLiteral("%1 %2 : %3 =")
                                .arg(number, Text(problem.dividend), Text(problem.divisor))
                          : number);

        // A cell the sheet hides is shown empty: it draws nothing, and a screen reader finds
        // nothing in it. Cells are never hidden from Qt, because a screen reader that has met a
        // hidden one (Orca, in its flat review) goes on taking it for hidden once it shows: Qt
        // tells it that the cell is showing, never that it is visible.
        const ProblemRow& row = sheet.rows[i];
        SetLabelText(r.verdict, row.verdictVisible ? Text(row.verdict) : QString());
        r.verdict->setPalette(WindowStyle::VerdictPalette(r.verdict->palette(), row.verdictColour));
        SetLabelText(r.answer, row.answerVisible ? Text(row.answer) : QString());
    }
}

// Counts down from the deadline the test started with, on the same monotonic clock as Timer1,
// and wakes up just as the shown second changes.
void TForm1::ShowTimeLeft() {
    const auto now = Now();
    const TimeLeftView view = ViewTimeLeft(run_, now);
    if (!view.visible) {
        if (LabelTimeLeft != nullptr) {
            LabelTimeLeft->hide();
            TimeLeftAnnouncer->hide();
        }
        TimeLeftTicker->stop();
        return;
    }
    LabelTimeLeft->show();
    LabelTimeLeft->SetTimeLeft(Text(view.text), view.lastMinute);
    const auto left = *run_.deadline - now;
    // The label changes every second without a word; screen readers are told the time left
    // only as it passes a few marks.
    const std::string announcement = TimeLeftAnnouncement(timeLeftBefore_, left);
    timeLeftBefore_ = left;
    if (!announcement.empty()) {
        TimeLeftAnnouncer->Announce(Text(announcement));
    }
    const auto wait = UntilTimeLeftChanges(left);
    if (wait > std::chrono::nanoseconds::zero()) {
        TimeLeftTicker->start(std::chrono::ceil<std::chrono::milliseconds>(wait));
    }
}
