#pragma once

#include "random_source.h"
#include "test_lifecycle.h"
#include "test_run.h"

#include <QLocale>
#include <QWidget>

#include <chrono>
#include <string>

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

    // The rows, in the order: number, dividend, ":", divisor, "=", entry, verdict, answer.
    QLabel *Label7{}, *Label8{}, *Label9{}, *Label10{}, *Label11{};
    QLineEdit* Edit1 = nullptr;
    QLabel *Label13{}, *Label12{};
    QLabel *Label14{}, *Label15{}, *Label16{}, *Label17{}, *Label18{};
    QLineEdit* Edit2 = nullptr;
    QLabel *Label19{}, *Label20{};
    QLabel *Label21{}, *Label22{}, *Label24{}, *Label23{}, *Label25{};
    QLineEdit* Edit3 = nullptr;
    QLabel *Label26{}, *Label27{};
    QLabel *Label28{}, *Label29{}, *Label30{}, *Label31{}, *Label32{};
    QLineEdit* Edit4 = nullptr;
    QLabel *Label33{}, *Label34{};
    QLabel *Label35{}, *Label36{}, *Label37{}, *Label38{}, *Label39{};
    QLineEdit* Edit5 = nullptr;
    QLabel *Label40{}, *Label41{};
    QLabel *Label42{}, *Label43{}, *Label44{}, *Label45{}, *Label46{};
    QLineEdit* Edit6 = nullptr;
    QLabel *Label47{}, *Label48{};
    QLabel *Label49{}, *Label50{}, *Label51{}, *Label52{}, *Label53{};
    QLineEdit* Edit7 = nullptr;
    QLabel *Label54{}, *Label55{};
    QLabel *Label56{}, *Label57{}, *Label58{}, *Label59{}, *Label60{};
    QLineEdit* Edit8 = nullptr;
    QLabel *Label61{}, *Label62{};
    QLabel *Label63{}, *Label64{}, *Label65{}, *Label66{}, *Label67{};
    QLineEdit* Edit9 = nullptr;
    QLabel *Label68{}, *Label69{};
    QLabel *Label70{}, *Label71{}, *Label72{}, *Label73{}, *Label74{};
    QLineEdit* Edit10 = nullptr;
    QLabel *Label75{}, *Label76{};

public slots:
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Timer1Timer();
    // Grades if the time limit runs and its deadline has passed at `now`; for platforms whose
    // timers may come late.
    void CheckTimeLimit(SteadyTime now);
    // Puts back a test recorded by RecordTest, running out at `deadline`, into a window whose
    // test has not started (the web page's reload); says whether it did.
    bool Resume(const std::string& record, SteadyTime deadline);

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
