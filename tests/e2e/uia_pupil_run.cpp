// A blind pupil's run of the Windows program as a screen reader reads it through UI Automation
// (IUIAutomation, as NVDA and Narrator use it), driven from the keyboard alone (SendInput).
//
//   uia_pupil_run PROGRAM CLOCK_WINDOW
//
// The program: Tab to «Начать», Enter, each row's entry by Tab, typing the quotient of the
// problem its name gives (rows 1 to 9) or a wrong one (row 10), Tab to «Готово!», Enter, the
// box with the mark, Enter, the mark that has the focus then, and the verdicts after each
// entry. CLOCK_WINDOW (scripted_clock_window_win.cpp), whose clock this run sets: the time
// marks at 5:00 and 1:00 left, each raised once as a polite live region at its moment and
// leaving nothing behind that a reader's review would find.
//
// Prints what it reads at each step; exits 0 when everything was as a pupil needs it, 1 with
// what was expected and what was read. Every wait ends after STEP_TIMEOUT with what was seen.
#include <windows.h>

#include <ole2.h>
#include <oleauto.h>

#include <initguid.h>

#include <uiautomationclient.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Far beyond what the slowest, busiest machine needs for any one step: a wait that passes it
// has found a fault.
constexpr auto STEP_TIMEOUT = std::chrono::seconds(120);
// How long the window, come to the front, is given for its focus event, and how many times.
constexpr auto FRONT_WAIT = std::chrono::seconds(15);
constexpr int FRONT_TIMES = 5;
constexpr int POLITE = 1; // LiveSetting's Polite

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

void Say(const std::wstring& line) {
    const std::string text = Utf8(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void Fail(const std::wstring& what) {
    throw Failure(Utf8(what));
}

void Check(HRESULT hr, const wchar_t* what) {
    if (FAILED(hr)) {
        wchar_t code[16];
        std::swprintf(code, 16, L"%08lx", static_cast<unsigned long>(hr));
        Fail(std::wstring(what) + L" failed: HRESULT 0x" + code);
    }
}

template <typename T> class Ptr {
public:
    Ptr() = default;
    Ptr(const Ptr& other)
        : p_(other.p_) {
        if (p_ != nullptr) {
            p_->AddRef();
        }
    }
    Ptr& operator=(Ptr other) {
        std::swap(p_, other.p_);
        return *this;
    }
    ~Ptr() {
        if (p_ != nullptr) {
            p_->Release();
        }
    }
    T** Out() {
        *this = Ptr();
        return &p_;
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

std::wstring ControlTypeName(CONTROLTYPEID type) {
    switch (type) {
    case UIA_ButtonControlTypeId:
        return L"Button";
    case UIA_EditControlTypeId:
        return L"Edit";
    case UIA_TextControlTypeId:
        return L"Text";
    case UIA_WindowControlTypeId:
        return L"Window";
    case UIA_GroupControlTypeId:
        return L"Group";
    case UIA_PaneControlTypeId:
        return L"Pane";
    case UIA_CustomControlTypeId:
        return L"Custom";
    case UIA_TitleBarControlTypeId:
        return L"TitleBar";
    case UIA_MenuBarControlTypeId:
        return L"MenuBar";
    case UIA_ImageControlTypeId:
        return L"Image";
    default:
        return L"ControlType " + std::to_wstring(type);
    }
}

// LiveSetting where the client cannot read it: Wine 10's UI Automation does not implement the
// property (E_NOTIMPL), whatever the program gives.
constexpr int LIVE_SETTING_UNREAD = -1;

// What a reader takes from an element: its control type, name and live setting.
struct Reading {
    CONTROLTYPEID type = 0;
    std::wstring name;
    int live = 0;
    int process = 0;

    std::wstring Text() const {
        std::wstring text = ControlTypeName(type) + L" «" + name + L"»";
        if (live > 0) {
            text += L" (LiveSetting " + std::to_wstring(live) + L")";
        }
        return text;
    }
};

Reading Read(IUIAutomationElement* element) {
    Reading reading;
    element->get_CurrentControlType(&reading.type);
    BSTR name = nullptr;
    if (SUCCEEDED(element->get_CurrentName(&name)) && name != nullptr) {
        reading.name.assign(name, SysStringLen(name));
        SysFreeString(name);
    }
    VARIANT live;
    VariantInit(&live);
    const HRESULT hr = element->GetCurrentPropertyValue(UIA_LiveSettingPropertyId, &live);
    if (hr == E_NOTIMPL) {
        reading.live = LIVE_SETTING_UNREAD;
    } else if (SUCCEEDED(hr) && live.vt == VT_I4) {
        reading.live = live.lVal;
    }
    VariantClear(&live);
    element->get_CurrentProcessId(&reading.process);
    return reading;
}

// The events a reader hears, in the order they come, from UI Automation's own threads.
struct Event {
    enum Kind { Focus, LiveRegion } kind;
    Reading reading;
    Clock::time_point at;
};

class EventLog {
public:
    void Add(Event event) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back(std::move(event));
        }
        changed_.notify_all();
    }

    std::size_t Size() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_.size();
    }

    // The first event of `kind` from index `from` on, waiting for it; fails naming `what`.
    Event Next(Event::Kind kind, std::size_t& from, const std::wstring& what) {
        if (auto event = NextWithin(kind, from, STEP_TIMEOUT)) {
            return *event;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        std::wstring seen;
        for (const Event& event : events_) {
            seen += L"\n  " + std::wstring(event.kind == Event::Focus ? L"focus " : L"live ") +
                    event.reading.Text();
        }
        Fail(L"timed out after " + std::to_wstring(STEP_TIMEOUT.count()) + L" s waiting for " +
             what + L"; events so far:" + (seen.empty() ? L" none" : seen));
    }

    // The same, waiting `wait` at the most; nothing if none came.
    std::optional<Event> NextWithin(Event::Kind kind, std::size_t& from, Clock::duration wait) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto deadline = Clock::now() + wait;
        for (;;) {
            for (; from < events_.size(); ++from) {
                if (events_[from].kind == kind) {
                    return events_[from++];
                }
            }
            if (changed_.wait_until(lock, deadline) == std::cv_status::timeout &&
                from == events_.size()) {
                return std::nullopt;
            }
        }
    }

    std::vector<Event> Since(std::size_t from) {
        std::lock_guard<std::mutex> lock(mutex_);
        return {events_.begin() + static_cast<std::ptrdiff_t>(std::min(from, events_.size())),
                events_.end()};
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

template <typename Interface> class Handler : public Interface {
public:
    explicit Handler(EventLog& log)
        : log_(log) {}
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG refs = --refs_;
        if (refs == 0) {
            delete this;
        }
        return refs;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(Interface)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    virtual ~Handler() = default;

protected:
    EventLog& log_;

private:
    std::atomic<ULONG> refs_{1};
};

class FocusHandler : public Handler<IUIAutomationFocusChangedEventHandler> {
public:
    using Handler::Handler;
    HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement* sender) override {
        Reading reading = Read(sender);
        // Left out: the run's own window, and a top-level window itself, which Wine tells of as
        // it comes to the front, before or after the program's own event for its focused control.
        if (reading.process != static_cast<int>(GetCurrentProcessId()) &&
            reading.type != UIA_WindowControlTypeId) {
            log_.Add({Event::Focus, std::move(reading), Clock::now()});
        }
        return S_OK;
    }
};

class LiveRegionHandler : public Handler<IUIAutomationEventHandler> {
public:
    using Handler::Handler;
    HRESULT STDMETHODCALLTYPE HandleAutomationEvent(IUIAutomationElement* sender,
                                                    EVENTID event) override {
        if (event == UIA_LiveRegionChangedEventId) {
            log_.Add({Event::LiveRegion, Read(sender), Clock::now()});
        }
        return S_OK;
    }
};

// --- the keyboard ---------------------------------------------------------------------------

void Key(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (SendInput(1, &input, sizeof input) != 1) {
        Fail(L"SendInput failed");
    }
}

void Press(WORD vk) {
    Key(vk, false);
    Key(vk, true);
    Sleep(30);
}

// Digits, the comma and the minus, as the main keyboard types them.
void Type(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'9') {
            Press(static_cast<WORD>(c));
        } else if (c == L',') {
            Press(VK_OEM_COMMA);
        } else if (c == L'-') {
            Press(VK_OEM_MINUS);
        } else {
            Fail(L"cannot type «" + std::wstring(1, c) + L"»");
        }
    }
}

// --- the program's windows ------------------------------------------------------------------

struct Process {
    PROCESS_INFORMATION info{};
    HANDLE input = nullptr; // the write end of its standard input, if it has one

    ~Process() {
        if (input != nullptr) {
            CloseHandle(input);
        }
        if (info.hProcess != nullptr) {
            if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(info.hProcess, 1);
            }
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
    }

    void Write(const std::string& line) {
        DWORD written = 0;
        if (!WriteFile(input, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
            written != line.size()) {
            Fail(L"writing to the window's standard input failed");
        }
    }
};

void Start(Process& process, const std::wstring& program, bool withInput) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE read = nullptr;
    if (withInput) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        if (!CreatePipe(&read, &process.input, &inherit, 0)) {
            Fail(L"CreatePipe failed");
        }
        SetHandleInformation(process.input, HANDLE_FLAG_INHERIT, 0);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = read;
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    std::wstring command = L"\"" + program + L"\"";
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, withInput, 0, nullptr,
                        nullptr, &startup, &process.info)) {
        Fail(L"starting " + program + L" failed: error " + std::to_wstring(GetLastError()));
    }
    if (read != nullptr) {
        CloseHandle(read);
    }
}

std::vector<HWND> WindowsOf(DWORD pid) {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{pid, {}};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s.pid && IsWindowVisible(hwnd)) {
                s.found.push_back(hwnd);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void WaitUntil(const std::wstring& what, const std::function<bool()>& done,
               const std::function<std::wstring()>& seen) {
    const auto deadline = Clock::now() + STEP_TIMEOUT;
    while (!done()) {
        if (Clock::now() > deadline) {
            Fail(L"timed out after " + std::to_wstring(STEP_TIMEOUT.count()) + L" s waiting for " +
                 what + L"; last seen: " + seen());
        }
        Sleep(100);
    }
}

// A window of this run's own, on a thread that answers its messages: the program's window
// comes to the front from it.
HWND OtherWindow() {
    static HWND window = [] {
        HWND created = nullptr;
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread([&created, ready] {
            WNDCLASSW type{};
            type.lpfnWndProc = DefWindowProcW;
            type.hInstance = GetModuleHandleW(nullptr);
            type.lpszClassName = L"UiaPupilRun";
            RegisterClassW(&type);
            HWND own = CreateWindowExW(0, type.lpszClassName, L"uia_pupil_run",
                                       WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                       nullptr, type.hInstance, nullptr);
            created = own;
            SetEvent(ready);
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                DispatchMessageW(&message);
            }
        }).detach();
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
        if (created == nullptr) {
            Fail(L"creating a window of the run's own failed");
        }
        return created;
    }();
    return window;
}

class Reader {
public:
    Reader() {
        Check(CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IUIAutomation, reinterpret_cast<void**>(automation_.Out())),
              L"CoCreateInstance(CLSID_CUIAutomation)");
        Ptr<IUIAutomationCondition> all;
        Check(automation_->CreateTrueCondition(all.Out()), L"CreateTrueCondition");
        Check(automation_->CreateTreeWalker(all.get(), walker_.Out()), L"CreateTreeWalker");
    }

    IUIAutomation* automation() const { return automation_.get(); }

    Ptr<IUIAutomationElement> FromWindow(HWND hwnd) {
        Ptr<IUIAutomationElement> element;
        Check(automation_->ElementFromHandle(hwnd, element.Out()), L"ElementFromHandle");
        return element;
    }

    // Every element under `root` in the tree's order, as a reader's review goes through them.
    struct Node {
        int depth;
        Reading reading;
    };
    std::vector<Node> Review(IUIAutomationElement* root) {
        std::vector<Node> nodes;
        Walk(root, 0, nodes);
        return nodes;
    }

    static std::wstring Dump(const std::vector<Node>& nodes) {
        std::wstring text;
        for (const Node& node : nodes) {
            text += L"  " + std::wstring(static_cast<std::size_t>(node.depth) * 2, L' ') +
                    node.reading.Text() + L"\n";
        }
        return text;
    }

private:
    void Walk(IUIAutomationElement* element, int depth, std::vector<Node>& nodes) {
        nodes.push_back({depth, Read(element)});
        Ptr<IUIAutomationElement> child;
        walker_->GetFirstChildElement(element, child.Out());
        while (child) {
            Walk(child.get(), depth + 1, nodes);
            Ptr<IUIAutomationElement> next;
            walker_->GetNextSiblingElement(child.get(), next.Out());
            child = next;
        }
    }

    Ptr<IUIAutomation> automation_;
    Ptr<IUIAutomationTreeWalker> walker_;
};

// A program's window under a reader listening for focus changes and live regions in it.
class Session {
public:
    Session(Reader& reader, const std::wstring& program, bool withInput)
        : reader_(reader) {
        Start(process_, program, withInput);
        const DWORD pid = process_.info.dwProcessId;
        WaitUntil(
            L"the program's window", [&] { return !WindowsOf(pid).empty(); },
            [&] {
                DWORD code = 0;
                GetExitCodeProcess(process_.info.hProcess, &code);
                return code == STILL_ACTIVE ? std::wstring(L"no window yet")
                                            : L"the program ended with " + std::to_wstring(code);
            });
        hwnd_ = WindowsOf(pid).front();
        window_ = reader_.FromWindow(hwnd_);
        focus_ = new FocusHandler(log_);
        live_ = new LiveRegionHandler(log_);
        Check(reader_.automation()->AddFocusChangedEventHandler(nullptr, focus_),
              L"AddFocusChangedEventHandler");
        Check(reader_.automation()->AddAutomationEventHandler(
                  UIA_LiveRegionChangedEventId, window_.get(), TreeScope_Subtree, nullptr, live_),
              L"AddAutomationEventHandler(LiveRegionChanged)");
    }

    ~Session() {
        reader_.automation()->RemoveAllEventHandlers();
        focus_->Release();
        live_->Release();
    }

    Process& process() { return process_; }
    HWND hwnd() const { return hwnd_; }
    IUIAutomationElement* window() const { return window_.get(); }
    EventLog& log() { return log_; }

    // Presses `vk` and returns the focus event that follows it.
    Reading PressForFocus(WORD vk, const std::wstring& keyName, const std::wstring& expecting) {
        std::size_t from = log_.Size();
        Press(vk);
        const Reading reading =
            log_.Next(Event::Focus, from, expecting + L" after " + keyName).reading;
        // The first focus event after the key is its own: a second one for the same move (read
        // twice by a reader) would be taken for the next key's, and fail there.
        Say(keyName + L": focus " + reading.Text());
        return reading;
    }

    std::vector<Reader::Node> Review() { return reader_.Review(window_.get()); }

    // The focus event of the window coming to the front, as when a pupil switches to it.
    // Under Wine 10, on busy cores, the window on a scripted clock now and then came to the front
    // with no focus event at all; the pupil then switches away and back again, as one would.
    Reading ComeToFront() {
        HWND other = OtherWindow();
        for (int time = 1;; ++time) {
            std::size_t from = log_.Size();
            SetForegroundWindow(other);
            WaitUntil(
                L"a window of this run to have the keyboard",
                [&] { return GetForegroundWindow() == other; },
                [] { return std::wstring(L"another foreground window"); });
            SetForegroundWindow(hwnd_);
            WaitUntil(
                L"the program's window to have the keyboard",
                [&] { return GetForegroundWindow() == hwnd_; },
                [] { return std::wstring(L"another foreground window"); });
            if (const auto event = log_.NextWithin(Event::Focus, from, FRONT_WAIT)) {
                Say(L"the window to the front: focus " + event->reading.Text());
                return event->reading;
            }
            if (time == FRONT_TIMES) {
                Fail(L"the window came to the front " + std::to_wstring(FRONT_TIMES) +
                     L" times, each without a focus event within " +
                     std::to_wstring(FRONT_WAIT.count()) + L" s");
            }
            Say(L"the window to the front: no focus event within " +
                std::to_wstring(FRONT_WAIT.count()) + L" s; away and back again");
        }
    }

    void Close() {
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.info.hProcess, 120000) != WAIT_OBJECT_0) {
            Fail(L"the program did not end after its window was closed");
        }
        DWORD code = 1;
        GetExitCodeProcess(process_.info.hProcess, &code);
        if (code != 0) {
            Fail(L"the program ended with exit code " + std::to_wstring(code));
        }
    }

private:
    Reader& reader_;
    Process process_;
    HWND hwnd_ = nullptr;
    Ptr<IUIAutomationElement> window_;
    EventLog log_;
    FocusHandler* focus_ = nullptr;
    LiveRegionHandler* live_ = nullptr;
};

void Expect(const Reading& reading, CONTROLTYPEID type, const std::wstring& name,
            const std::wstring& where) {
    if (reading.type != type || reading.name != name) {
        Reading expected{type, name, 0};
        Fail(where + L": expected " + expected.Text() + L", read " + reading.Text());
    }
}

// --- the problems ---------------------------------------------------------------------------

// A decimal as the window writes it, «17,5», as digits and a count of decimals.
struct Decimal {
    unsigned long long digits = 0;
    int decimals = 0;
};

bool ParseDecimal(const std::wstring& text, Decimal& out) {
    out = {};
    bool comma = false;
    if (text.empty()) {
        return false;
    }
    for (wchar_t c : text) {
        if (c == L',' && !comma) {
            comma = true;
        } else if (c >= L'0' && c <= L'9') {
            out.digits = out.digits * 10 + static_cast<unsigned>(c - L'0');
            out.decimals += comma ? 1 : 0;
        } else {
            return false;
        }
    }
    return !text.empty() && text.back() != L',' && text.front() != L',';
}

// The quotient as the window writes it, or "" when it has more than twelve decimals.
std::wstring Quotient(Decimal dividend, Decimal divisor) {
    // dividend / divisor = (a · 10^db) / (b · 10^da)
    unsigned long long a = dividend.digits, b = divisor.digits;
    for (int i = 0; i < divisor.decimals; ++i)
        a *= 10;
    for (int i = 0; i < dividend.decimals; ++i)
        b *= 10;
    if (b == 0) {
        return {};
    }
    std::wstring text = std::to_wstring(a / b);
    unsigned long long rest = a % b;
    if (rest != 0) {
        text += L',';
        for (int i = 0; rest != 0; ++i) {
            if (i == 12) {
                return {};
            }
            rest *= 10;
            text += static_cast<wchar_t>(L'0' + rest / b);
            rest %= b;
        }
    }
    return text;
}

// Russian number words as the window gives them to screen readers, «шесть целых три десятых»,
// after «на» «одну целую одну десятую», read back as the window writes the number, «6,3»;
// false for anything else.
bool NumberFromWords(const std::wstring& words, std::wstring& number) {
    static const std::map<std::wstring, unsigned> values = [] {
        std::map<std::wstring, unsigned> v;
        const wchar_t* const units[] = {
            L"ноль",       L"один одна одну", L"два две",    L"три",          L"четыре",
            L"пять",       L"шесть",          L"семь",       L"восемь",       L"девять",
            L"десять",     L"одиннадцать",    L"двенадцать", L"тринадцать",   L"четырнадцать",
            L"пятнадцать", L"шестнадцать",    L"семнадцать", L"восемнадцать", L"девятнадцать"};
        const wchar_t* const tens[] = {L"двадцать",   L"тридцать",  L"сорок",       L"пятьдесят",
                                       L"шестьдесят", L"семьдесят", L"восемьдесят", L"девяносто"};
        const wchar_t* const hundreds[] = {L"сто",       L"двести",    L"триста",
                                           L"четыреста", L"пятьсот",   L"шестьсот",
                                           L"семьсот",   L"восемьсот", L"девятьсот"};
        for (unsigned i = 0; i < 20; ++i) {
            std::wistringstream in(units[i]);
            for (std::wstring w; in >> w;) {
                v[w] = i;
            }
        }
        for (unsigned i = 0; i < 8; ++i) {
            v[tens[i]] = 10 * (i + 2);
        }
        for (unsigned i = 0; i < 9; ++i) {
            v[hundreds[i]] = 100 * (i + 1);
        }
        return v;
    }();
    const std::map<std::wstring, int> fractions = {
        {L"десят", 1}, {L"сот", 2}, {L"тысячн", 3}, {L"десятитысячн", 4}};
    std::wistringstream in(words);
    bool whole = false;
    unsigned number_ = 0;
    for (std::wstring word; in >> word;) {
        if (const auto found = values.find(word); found != values.end()) {
            number_ += found->second;
            continue;
        }
        if (!whole && (word == L"целая" || word == L"целую" || word == L"целых")) {
            whole = true;
            number = std::to_wstring(number_);
            number_ = 0;
            continue;
        }
        const std::wstring ending = word.size() > 2 ? word.substr(word.size() - 2) : L"";
        const auto stem = fractions.find(word.substr(0, word.size() - 2));
        std::wstring rest;
        if (!whole || (ending != L"ая" && ending != L"ую" && ending != L"ых") ||
            stem == fractions.end() || (in >> rest)) {
            return false;
        }
        std::wstring digits = std::to_wstring(number_);
        if (digits.size() > static_cast<std::size_t>(stem->second)) {
            return false;
        }
        number += L"," +
                  std::wstring(static_cast<std::size_t>(stem->second) - digits.size(), L'0') +
                  digits;
        return true;
    }
    if (whole) {
        return false;
    }
    number = std::to_wstring(number_);
    return !words.empty();
}

// «N. A разделить на B равно», A and B in words; gives A and B as the window writes them.
bool ParseProblem(const std::wstring& name, int row, std::wstring& dividend,
                  std::wstring& divisor) {
    const std::wstring head = std::to_wstring(row) + L". ";
    const std::wstring tail = L" равно";
    const std::wstring between = L" разделить на ";
    if (name.rfind(head, 0) != 0 || name.size() < head.size() + tail.size() ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    const std::wstring middle = name.substr(head.size(), name.size() - head.size() - tail.size());
    const auto at = middle.find(between);
    if (at == std::wstring::npos) {
        return false;
    }
    Decimal d;
    return NumberFromWords(middle.substr(0, at), dividend) &&
           NumberFromWords(middle.substr(at + between.size()), divisor) &&
           ParseDecimal(dividend, d) && ParseDecimal(divisor, d);
}

// --- the runs -------------------------------------------------------------------------------

constexpr int ROWS = 10;
constexpr int RIGHT_ROWS = 9; // the last row gets a wrong answer
const wchar_t* const EXPECTED_MARK = L"4";
const wchar_t* const PROGRAM_NAME = L"Деление десятичных дробей";

void PupilRun(Reader& reader, const std::wstring& program) {
    Say(L"== a pupil's run of " + program);
    Session session(reader, program, false);
    Say(L"the window: " + Read(session.window()).Text());

    // The window starts with the focus on «Начать», its only control that takes it: Tab keeps it
    // there, and the next focus event must be the first entry's.
    Expect(session.ComeToFront(), UIA_ButtonControlTypeId, L"Начать", L"the window's focus");
    Press(VK_TAB);
    Say(L"Tab: the focus stays on «Начать»");

    std::vector<std::wstring> problems, quotients;
    Reading focus = session.PressForFocus(VK_RETURN, L"Enter on «Начать»", L"the first entry");
    for (int row = 1; row <= ROWS; ++row) {
        std::wstring dividend, divisor;
        if (focus.type != UIA_EditControlTypeId ||
            !ParseProblem(focus.name, row, dividend, divisor)) {
            Fail(L"row " + std::to_wstring(row) +
                 L": expected an Edit named by its problem in words, «" + std::to_wstring(row) +
                 L". A разделить на B равно», read " + focus.Text());
        }
        Decimal a, b;
        ParseDecimal(dividend, a);
        ParseDecimal(divisor, b);
        const std::wstring quotient = Quotient(a, b);
        if (quotient.empty()) {
            Fail(L"row " + std::to_wstring(row) + L": «" + focus.name + L"» has no short quotient");
        }
        problems.push_back(focus.name);
        quotients.push_back(quotient);
        Type(row <= RIGHT_ROWS ? quotient : quotient + L"1");
        focus = session.PressForFocus(VK_TAB, L"Tab",
                                      row < ROWS ? L"the next entry" : L"the done button");
    }
    if (std::set<std::wstring>(problems.begin(), problems.end()).size() != problems.size()) {
        Fail(L"the entries' names are not all different");
    }
    Expect(focus, UIA_ButtonControlTypeId, L"Готово!", L"Tab after the last entry");

    // The review before grading: each problem read once, by its entry, and nothing more of it.
    const auto before = session.Review();
    Say(L"the review before grading:\n" + Reader::Dump(before));
    for (const std::wstring& problem : problems) {
        std::size_t times = 0;
        for (const auto& node : before) {
            times +=
                node.reading.name.find(problem.substr(problem.find(L' ') + 1)) != std::wstring::npos
                    ? 1
                    : 0;
        }
        if (times != 1) {
            Fail(L"the review reads «" + problem + L"» " + std::to_wstring(times) +
                 L" times, not once");
        }
    }
    for (const auto& node : before) {
        const std::wstring& name = node.reading.name;
        const bool number = name.size() >= 2 && name.back() == L'.' &&
                            std::all_of(name.begin(), name.end() - 1,
                                        [](wchar_t c) { return c >= L'0' && c <= L'9'; });
        if (node.reading.type == UIA_TextControlTypeId &&
            (name == L":" || name == L"=" || number)) {
            Fail(L"the review reads the rows' labels beside their entries' names: " +
                 node.reading.Text());
        }
    }

    // The box.
    std::size_t from = session.log().Size();
    Press(VK_RETURN);
    const Reading ok = session.log().Next(Event::Focus, from, L"the box's button").reading;
    Say(L"Enter on «Готово!»: focus " + ok.Text());
    Expect(ok, UIA_ButtonControlTypeId, L"OK", L"the box's button");
    HWND box = nullptr;
    WaitUntil(
        L"the box's window",
        [&] {
            for (HWND hwnd : WindowsOf(session.process().info.dwProcessId)) {
                if (hwnd != session.hwnd()) {
                    box = hwnd;
                }
            }
            return box != nullptr;
        },
        [] { return std::wstring(L"only the test window"); });
    const auto boxReview = reader.Review(reader.FromWindow(box).get());
    Say(L"the box:\n" + Reader::Dump(boxReview));
    // As a Windows message box reads: the window named by its caption, the program's name, and
    // the mark said once, by the box's text.
    const std::wstring message = std::wstring(L"Ваша оценка ") + EXPECTED_MARK;
    if (boxReview.empty() || boxReview.front().reading.type != UIA_WindowControlTypeId ||
        boxReview.front().reading.name != PROGRAM_NAME) {
        Fail(std::wstring(L"the box: expected Window «") + PROGRAM_NAME + L"», read " +
             (boxReview.empty() ? std::wstring(L"nothing") : boxReview.front().reading.Text()));
    }
    const auto saying = std::count_if(boxReview.begin(), boxReview.end(), [&](const auto& node) {
        return node.reading.name.find(message) != std::wstring::npos;
    });
    const bool text = std::any_of(boxReview.begin(), boxReview.end(), [&](const auto& node) {
        return node.reading.type == UIA_TextControlTypeId && node.reading.name == message;
    });
    if (!text || saying != 1) {
        Fail(L"the box: expected one Text «" + message + L"» and the mark nowhere else, read it " +
             std::to_wstring(saying) + L" times");
    }

    const Reading mark = session.PressForFocus(VK_RETURN, L"Enter on OK", L"the mark");
    Expect(mark, UIA_TextControlTypeId, std::wstring(L"Оценка  : ") + EXPECTED_MARK,
           L"the focus after the box");

    // The verdicts: after each entry, its verdict and the right quotient.
    const auto after = session.Review();
    Say(L"the review after grading:\n" + Reader::Dump(after));
    for (int row = 0; row < ROWS; ++row) {
        const auto entry = std::find_if(after.begin(), after.end(), [&](const auto& node) {
            return node.reading.type == UIA_EditControlTypeId &&
                   node.reading.name == problems[static_cast<std::size_t>(row)];
        });
        if (entry == after.end() || after.end() - entry < 3) {
            Fail(L"the review after grading has no entry «" +
                 problems[static_cast<std::size_t>(row)] + L"» with two elements after it");
        }
        const std::wstring verdict = row < RIGHT_ROWS ? L"Верно!" : L"Ошибка!";
        Expect(entry[1].reading, UIA_TextControlTypeId, verdict,
               L"after «" + entry->reading.name + L"»");
        Expect(entry[2].reading, UIA_TextControlTypeId, quotients[static_cast<std::size_t>(row)],
               L"after the verdict of «" + entry->reading.name + L"»");
    }
    const auto live = session.log().Since(0);
    for (const Event& event : live) {
        if (event.kind == Event::LiveRegion) {
            Fail(L"a live region spoke in the first minutes: " + event.reading.Text());
        }
    }
    session.Close();
    Say(L"the pupil's run read right, to the mark " + std::wstring(EXPECTED_MARK));
}

// The time marks: the clock set a few seconds before each, the mark spoken once at its moment.
void TimeMarks(Reader& reader, const std::wstring& clockWindow) {
    Say(L"== the time marks, on " + clockWindow);
    Session session(reader, clockWindow, true);
    Expect(session.ComeToFront(), UIA_ButtonControlTypeId, L"Начать", L"the window's focus");
    session.PressForFocus(VK_RETURN, L"Enter on «Начать»", L"the first entry");

    struct Mark {
        int setTo; // seconds left the clock is set to
        const wchar_t* text;
    };
    const Mark marks[] = {{303, L"Осталось 5 минут"}, {63, L"Осталось 1 минута"}};
    std::size_t from = 0;
    for (const Mark& mark : marks) {
        // Nothing spoken since the last mark (or the start).
        for (const Event& event : session.log().Since(from)) {
            if (event.kind == Event::LiveRegion) {
                Fail(L"a live region spoke before «" + std::wstring(mark.text) + L"»: " +
                     event.reading.Text());
            }
        }
        from = session.log().Size();
        const auto set = Clock::now();
        session.process().Write("left " + std::to_string(mark.setTo) + "\n");
        const Event event =
            session.log().Next(Event::LiveRegion, from, std::wstring(L"«") + mark.text + L"»");
        const double after = std::chrono::duration<double>(event.at - set).count();
        wchar_t seconds[32];
        std::swprintf(seconds, 32, L"%.1f", after);
        Say(std::wstring(L"clock set to ") + std::to_wstring(mark.setTo) +
            L" s left: live region " + event.reading.Text() + L" after " + seconds + L" s" +
            (event.reading.live == LIVE_SETTING_UNREAD
                 ? L" (its LiveSetting: E_NOTIMPL in this Wine's UI Automation)"
                 : L""));
        if (event.reading.name != mark.text ||
            (event.reading.live != POLITE && event.reading.live != LIVE_SETTING_UNREAD)) {
            Fail(std::wstring(L"expected a polite live region «") + mark.text + L"», read " +
                 event.reading.Text());
        }
        // Not before its moment (the clock was set three seconds before it).
        if (after < 2.0) {
            Fail(std::wstring(L"«") + mark.text + L"» came " + seconds +
                 L" s after the clock was set, before its moment");
        }
        // Spoken once, and then nothing of it left to find.
        // The program withdraws an announcement five seconds after it showed it.
        Sleep(8000);
        for (const Event& later : session.log().Since(from)) {
            if (later.kind == Event::LiveRegion) {
                Fail(std::wstring(L"«") + mark.text + L"» was followed by a second live region: " +
                     later.reading.Text());
            }
        }
        const auto review = session.Review();
        for (const auto& node : review) {
            if (std::any_of(std::begin(marks), std::end(marks),
                            [&](const Mark& m) { return node.reading.name == m.text; })) {
                Fail(std::wstring(L"after «") + mark.text + L"» the review still finds " +
                     node.reading.Text() + L":\n" + Reader::Dump(review));
            }
        }
        Say(L"  8 s later: no second event, and the review finds no announcement");
    }
    session.Close();
    Say(L"the time marks were each spoken once, at their moments");
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        Say(L"usage: uia_pupil_run PROGRAM CLOCK_WINDOW");
        return 2;
    }
    Check(CoInitializeEx(nullptr, COINIT_MULTITHREADED), L"CoInitializeEx");
    int status = 0;
    try {
        Reader reader;
        PupilRun(reader, argv[1]);
        TimeMarks(reader, argv[2]);
    } catch (const Failure& failure) {
        std::printf("FAIL: %s\n", failure.what());
        std::fflush(stdout);
        status = 1;
    }
    CoUninitialize();
    return status;
}
