#include "tform1.h"

#include "announcer.h"
#include "answer_entry.h"
#include "grading.h"
#include "message_box.h"
#include "problem_generation.h"
#include "problems_panel.h"
#include "spoken_numbers.h"
#include "test_lifecycle.h"
#include "test_record.h"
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

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

// Through aliases, which clang-format 14 and 19 lay out alike.
using LabelMember = QLabel* TForm1::*;
using EntryMember = QLineEdit* TForm1::*;

struct RowMembers {
    LabelMember number;
    LabelMember dividend;
    LabelMember colon;
    LabelMember divisor;
    LabelMember equals;
    EntryMember entry;
    LabelMember verdict;
    LabelMember answer;
};

const RowMembers RowMemberTable[ProblemCount] = {
    {&TForm1::Label7, &TForm1::Label8, &TForm1::Label9, &TForm1::Label10, &TForm1::Label11,
     &TForm1::Edit1, &TForm1::Label13, &TForm1::Label12},
    {&TForm1::Label14, &TForm1::Label15, &TForm1::Label16, &TForm1::Label17, &TForm1::Label18,
     &TForm1::Edit2, &TForm1::Label19, &TForm1::Label20},
    {&TForm1::Label21, &TForm1::Label22, &TForm1::Label24, &TForm1::Label23, &TForm1::Label25,
     &TForm1::Edit3, &TForm1::Label26, &TForm1::Label27},
    {&TForm1::Label28, &TForm1::Label29, &TForm1::Label30, &TForm1::Label31, &TForm1::Label32,
     &TForm1::Edit4, &TForm1::Label33, &TForm1::Label34},
    {&TForm1::Label35, &TForm1::Label36, &TForm1::Label37, &TForm1::Label38, &TForm1::Label39,
     &TForm1::Edit5, &TForm1::Label40, &TForm1::Label41},
    {&TForm1::Label42, &TForm1::Label43, &TForm1::Label44, &TForm1::Label45, &TForm1::Label46,
     &TForm1::Edit6, &TForm1::Label47, &TForm1::Label48},
    {&TForm1::Label49, &TForm1::Label50, &TForm1::Label51, &TForm1::Label52, &TForm1::Label53,
     &TForm1::Edit7, &TForm1::Label54, &TForm1::Label55},
    {&TForm1::Label56, &TForm1::Label57, &TForm1::Label58, &TForm1::Label59, &TForm1::Label60,
     &TForm1::Edit8, &TForm1::Label61, &TForm1::Label62},
    {&TForm1::Label63, &TForm1::Label64, &TForm1::Label65, &TForm1::Label66, &TForm1::Label67,
     &TForm1::Edit9, &TForm1::Label68, &TForm1::Label69},
    {&TForm1::Label70, &TForm1::Label71, &TForm1::Label72, &TForm1::Label73, &TForm1::Label74,
     &TForm1::Edit10, &TForm1::Label75, &TForm1::Label76},
};

namespace Layout = WindowLayout;

QPoint TopLeft(const Layout::Box& box) {
    return {box.left, box.top};
}

QRect Geometry(const Layout::Box& box) {
    return {box.left, box.top, box.width, box.height};
}

QFont FontOf(const Layout::Font& font) {
    return font.face == Layout::Face::Serif ? WindowStyle::SerifFont(font.pixelHeight)
                                            : WindowStyle::SansFont(font.pixelHeight);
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

QPushButton* MakeButton(QWidget* parent, const QString& text, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setGeometry(geometry);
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

    const auto makeLabel = [this](const Layout::Control& control, const QString& text) {
        return MakeLabel(this, text, TopLeft(control.box), FontOf(control.font));
    };
    Label1 = makeLabel(Layout::Label1, Text(Layout::Label1.text));
    Label1->setAccessibleName(Text(Layout::Label1SpokenText));
    Label2 = makeLabel(Layout::Label2, Text(Layout::Label2.text));
    Label3 = makeLabel(Layout::Label3, Text(Layout::Label3.text));
    Label4 = makeLabel(Layout::Label4, Text(Layout::Label4.text));
    Label5 = makeLabel(Layout::Label5, Text(Layout::Label5.text));
    Label6 = makeLabel(Layout::Label6, Text(Layout::Label6.text));
    // Names the separator the entries are graded with, which is the user's locale's.
    Label78 = makeLabel(Layout::Label78, Text(Layout::SeparatorTextBefore + decimalSeparator_ +
                                              Layout::SeparatorTextAfter));

    Button1 = MakeButton(this, Text(Layout::Button1.text), Geometry(Layout::Button1.box));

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
    GroupBox1->setGeometry(Geometry(Layout::GroupBox1.box));
    BuildRows();

    Label77 = MakeLabel(this, Text(InitialGradeLabelText), TopLeft(Layout::Label77.box),
                        FontOf(Layout::Label77.font));
    Button2 = MakeButton(this, Text(Layout::Button2.text), Geometry(Layout::Button2.box));
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    LabelTimeLeft = new TimeLeftLabel(this);
    LabelTimeLeft->setFont(FontOf(Layout::TimeLeft.font));
    LabelTimeLeft->move(TopLeft(Layout::TimeLeft.box));
    TimeLeftAnnouncer = new Announcer(this);

    // Created into a window that is already shown, they stay hidden until ShowSheet shows them.
    for (QWidget* control :
         {static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(Label77),
          static_cast<QWidget*>(Button2), static_cast<QWidget*>(LabelTimeLeft)}) {
        control->hide();
    }

    QWidget::setTabOrder(Button1, Edit1);
    for (std::size_t i = 1; i < ProblemCount; ++i) {
        QWidget::setTabOrder(this->*RowMemberTable[i - 1].entry, this->*RowMemberTable[i].entry);
    }
    QWidget::setTabOrder(Edit10, Button2);
}

void TForm1::BuildRows() {
    const QFont rowFont = FontOf(Layout::RowFont);
    using Layout::Column;
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        const RowMembers& m = RowMemberTable[i];
        const ProblemRow& row = Placeholders().rows[i];
        const QString number = QStringLiteral("%1.").arg(i + 1);

        this->*m.number = MakeLabel(GroupBox1, number, CellTopLeft(Column::Number, i), rowFont);
        this->*m.dividend =
            MakeLabel(GroupBox1, Text(row.dividend), CellTopLeft(Column::Dividend, i), rowFont);
        this->*m.colon =
            MakeLabel(GroupBox1, Text(Layout::ColonText), CellTopLeft(Column::Colon, i), rowFont);
        this->*m.divisor =
            MakeLabel(GroupBox1, Text(row.divisor), CellTopLeft(Column::Divisor, i), rowFont);
        this->*m.equals =
            MakeLabel(GroupBox1, Text(Layout::EqualsText), CellTopLeft(Column::Equals, i), rowFont);

        auto* entry = new AnswerEntry(Text(decimalSeparator_), GroupBox1);
        const Layout::ColumnLayout& entryColumn = Layout::ColumnOf(Column::Entry);
        entry->setGeometry(
            {CellTopLeft(Column::Entry, i), QSize{entryColumn.width, entryColumn.height}});
        entry->SetProblemText(number);
        this->*m.entry = entry;
#ifdef Q_OS_WIN
        ReadRowThroughEntry(entry, {this->*m.number, this->*m.dividend, this->*m.colon,
                                    this->*m.divisor, this->*m.equals});
#endif

        // Verdict and answer stay empty, and so nameless and invisible, until grading; ShowRows
        // writes them then.
        QLabel* verdict = MakeCell(GroupBox1, CellTopLeft(Column::Verdict, i), rowFont);
        verdict->setPalette(WindowStyle::VerdictPalette(verdict->palette(), row.verdictColour));
        this->*m.verdict = verdict;
        this->*m.answer = MakeCell(GroupBox1, CellTopLeft(Column::Answer, i), rowFont);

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
        Edit1->setFocus();
    }
}

void TForm1::Button2Click() {
    Grade();
}

void TForm1::Timer1Timer() {
    Grade();
}

void TForm1::CheckTimeLimit(SteadyTime now) {
    if (TimeLimitReached(run_, now)) {
        Timer1Timer();
    }
}

bool TForm1::Resume(const std::string& record, SteadyTime deadline) {
    if (!ResumeTest(run_, record, deadline)) {
        return false;
    }
    const TestSheet resumed = run_.sheet;
    Timer1->setInterval(std::max(std::chrono::milliseconds::zero(),
                                 std::chrono::ceil<std::chrono::milliseconds>(deadline - Now())));
    ShowSheet();
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        (this->*RowMemberTable[i].entry)->setText(Text(resumed.rows[i].entry));
    }
    Edit1->setFocus();
    return true;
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
        const RowMembers& m = RowMemberTable[i];
        const ProblemRow& problem = problemsShown ? sheet.rows[i] : Placeholders().rows[i];
        SetLabelText(this->*m.dividend, Text(problem.dividend));
        SetLabelText(this->*m.divisor, Text(problem.divisor));
        // Read in words, which speech servers pass on whole; the labels show the digits.
        static_cast<AnswerEntry*>(this->*m.entry)
            ->SetProblemText(problemsShown ? Text(SpokenProblem(i + 1, problem.dividend,
                                                                problem.divisor, decimalSeparator_))
                                           : (this->*m.number)->text());

        // A cell the sheet hides is shown empty: it draws nothing, and a screen reader finds
        // nothing in it. Cells are never hidden from Qt, because a screen reader that has met a
        // hidden one (Orca, in its flat review) goes on taking it for hidden once it shows: Qt
        // tells it that the cell is showing, never that it is visible.
        const ProblemRow& row = sheet.rows[i];
        QLabel* verdict = this->*m.verdict;
        SetLabelText(verdict, row.verdictVisible ? Text(row.verdict) : QString());
        verdict->setPalette(WindowStyle::VerdictPalette(verdict->palette(), row.verdictColour));
        SetLabelText(this->*m.answer, row.answerVisible ? Text(row.answer) : QString());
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
