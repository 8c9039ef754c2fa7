#pragma once

#include "random_source.h"
#include "test_lifecycle.h"
#include "test_run.h"
#include "test_sheet.h"
#include "window_layout.h"

#include <QLocale>
#include <QWidget>

#include <array>
#include <chrono>
#include <string>

static_assert(WindowLayout::RowCount == ProblemCount, "the window has a row for every problem");

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class Announcer;
class TimeLeftLabel;

// The test window. Its controls are the cells of the test sheet: the window shows the sheet
// and passes clicks, typing and the time limit on to the test logic.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the window and, as its last step, generates the problems (FormCreate). The
    // locale gives the decimal separator the pupil types.
    TForm1(RandomSource& random, const QLocale& locale, QWidget* parent = nullptr);

    const TestRun& run() const { return run_; }

    // Title and instructions.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label78 = nullptr;

    QPushButton* Button1 = nullptr;
    QTimer* Timer1 = nullptr;

    // The controls hidden at start-up: the problems panel with the rows, the grade label, the
    // done button and the time left. They are built when the test starts: until then they are
    // null, and the window comes up without their cost.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label77 = nullptr;
    QPushButton* Button2 = nullptr;
    TimeLeftLabel* LabelTimeLeft = nullptr;
    // What keeps the time left current, and what tells screen readers of it.
    QTimer* TimeLeftTicker = nullptr;
    Announcer* TimeLeftAnnouncer = nullptr;

    // One row of the problems panel, its controls in the order of WindowLayout::Column. Each
    // control's object name is the layout's ("Label7", "Edit1" …; WindowLayout::RowControlName).
    struct RowControls {
        QLabel* number = nullptr;
        QLabel* dividend = nullptr;
        QLabel* colon = nullptr;
        QLabel* divisor = nullptr;
        QLabel* equals = nullptr;
        QLineEdit* entry = nullptr;
        QLabel* verdict = nullptr;
        QLabel* answer = nullptr;
    };
    // Built with the problems panel; until then every pointer is null.
    std::array<RowControls, WindowLayout::RowCount> Rows{};

public slots:
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Timer1Timer();

protected:
    // The clock the time limit and the time left are counted on: steady_clock's.
    virtual SteadyTime Now() const;

private:
    void BuildControls();
    void BuildTestControls();
    void BuildRows();
    bool TestControlsBuilt() const { return GroupBox1 != nullptr; }
    void Grade();
    void ShowMessage(const std::string& message);
    void ShowSheet();
    void ShowRows();
    void ShowTimeLeft();

    RandomSource& random_;
    std::string decimalSeparator_;
    TestRun run_;
    // The time left when it was last shown.
    std::chrono::nanoseconds timeLeftBefore_ = TimeLimit;
    bool messageOpen_ = false;
};
