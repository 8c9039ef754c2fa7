/*
 * Writes a running test as text and puts it back, checking what it reads before a run is changed.
 * WriteKeptTest wraps RecordTest's rows in a heading, the test's name, two times, the separator
 * and a checksum; ReadKeptTest takes these off again and tries the rows on a throwaway run through
 * ResumeTest. ResumeTest fills a Ready run and leaves the start to StartTest. TimeRunOnReturn
 * tells how much of the limit is used up, from which a caller can work out the deadline.
 */
#include "test_record.h"

#include "test_lifecycle.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

void AppendField(std::string& out, const std::string& text) {
    for (const char c : text) {
        // Escaping leaves raw tabs and line breaks to the record's layout alone, so ReadRecord can
        // cut at each line break before SplitLine undoes the escapes.
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
}

// One line's fields, unescaped; nothing where an escape is unknown or unfinished.
std::optional<std::vector<std::string>> SplitLine(const std::string& line) {
    // Starts with one field, so that two tabs give three, empty ones included: a row with no entry
    // yet ends in a tab and still passes the count in ReadRecord.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c != '\\') {
            fields.back() += c;
        } else if (++i == line.size()) {
            return std::nullopt;
        } else if (line[i] == 't') {
            fields.back() += '\t';
        } else if (line[i] == 'n') {
            fields.back() += '\n';
        } else if (line[i] == '\\') {
            fields.back() += '\\';
        } else {
            return std::nullopt;
        }
    }
    return fields;
}

// FNV-1a, 64 bits: enough to tell a record that was changed or cut from one written here.
std::uint64_t Checksum(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // Bytes of Cyrillic text may be negative as char; without the cast they would widen with
        // their sign and the hash would differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

constexpr std::string_view KeptHeading = "decimal-division-test 1\n";
constexpr std::size_t ChecksumLine = 17; // 16 hex digits and a line break

bool ParseCount(std::string_view text, std::int64_t& value) {
    // Fifteen digits stay below 10^15, so the sum below cannot overflow an int64.
    if (text.empty() || text.size() > 15) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return true;
}

bool IsHexId(std::string_view text) {
    return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Cuts the line off the front of `text`, so successive calls walk through it; after the last line
// `text` is empty.
std::string_view NextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
        const std::string_view line = text;
        text = {};
        return line;
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return line;
}

bool IsSeparator(std::string_view separator) {
    return !separator.empty() && separator.size() <= 4 &&
           std::none_of(separator.begin(), separator.end(),
                        [](char c) { return (c >= '0' && c <= '9') || c == '\t' || c == '\n'; });
}

} // namespace

std::string RecordTest(const TestSheet& sheet) {
    std::string out;
    for (const ProblemRow& row : sheet.rows) {
        AppendField(out, row.dividend);
        out += '\t';
        AppendField(out, row.divisor);
        out += '\t';
        AppendField(out, row.entry);
        out += '\n';
    }
    return out;
}

std::optional<TestSheet> ReadRecord(const std::string& record) {
    TestSheet sheet;
    std::size_t row = 0;
    std::size_t start = 0;
    while (start < record.size()) {
        const std::size_t end = record.find('\n', start);
        // A last line without its line break counts as cut short, and an eleventh row is refused
        // before it could be written past `rows`.
        if (end == std::string::npos || row == ProblemCount) {
            return std::nullopt;
        }
        const auto fields = SplitLine(record.substr(start, end - start));
        if (!fields || fields->size() != 3) {
            return std::nullopt;
        }
        sheet.rows[row].dividend = (*fields)[0];
        sheet.rows[row].divisor = (*fields)[1];
        sheet.rows[row].entry = (*fields)[2];
        ++row;
        start = end + 1;
    }
    if (row != ProblemCount) {
        return std::nullopt;
    }
    return sheet;
}

bool IsRecordedNumber(std::string_view text, std::string_view separator, bool divisor) {
    if (separator.empty()) {
        return false;
    }
    std::size_t digits = 0;
    bool nonZero = false;
    bool separatorSeen = false;
    for (std::size_t i = 0; i < text.size();) {
        // Accepted once and not at the start; a second one falls through to the digit test and
        // fails there, as in "1,2,3".
        if (text.substr(i, separator.size()) == separator && !separatorSeen && i > 0) {
            separatorSeen = true;
            i += separator.size();
            if (i == text.size()) {
                return false;
            }
            continue;
        }
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        nonZero = nonZero || text[i] != '0';
        ++digits;
        ++i;
    }
    return digits > 0 && digits <= 15 && (!divisor || nonZero);
}

bool ResumeTest(TestRun& run, const std::string& record, std::string_view separator,
                SteadyTime deadline) {
    if (StateOf(run.sheet) != TestState::Ready) {
        return false;
    }
    const auto recorded = ReadRecord(record);
    if (!recorded) {
        return false;
    }
    // All rows are checked before the first is copied, so a refusal leaves the run as it was.
    for (const ProblemRow& row : recorded->rows) {
        if (!IsRecordedNumber(row.dividend, separator, false) ||
            !IsRecordedNumber(row.divisor, separator, true)) {
            return false;
        }
    }
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        run.sheet.rows[i].dividend = recorded->rows[i].dividend;
        run.sheet.rows[i].divisor = recorded->rows[i].divisor;
        run.sheet.rows[i].entry = recorded->rows[i].entry;
    }
    // StartTest adds TimeLimit again, so the limit runs out exactly at `deadline`.
    StartTest(run, deadline - TimeLimit);
    return true;
}

std::string WriteKeptTest(const TestRun& run, std::string_view testId, std::string_view separator,
                          SteadyTime now, std::int64_t calendarNow) {
    if (StateOf(run.sheet) != TestState::Running || !run.deadline) {
        return {};
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*run.deadline - now);
    // With 60000 ms left the test has run 540000; a deadline already passed gives a negative rest,
    // and the clamp then holds the result at 600000.
    const auto ran = std::clamp(TimeLimit - left, std::chrono::milliseconds::zero(), TimeLimit);
    std::string out(KeptHeading);
    out += testId;
    out += '\n';
    out += std::to_string(ran.count()) + "\n";
    out += std::to_string(std::max<std::int64_t>(calendarNow, 0)) + "\n";
    out += separator;
    out += '\n';
    out += RecordTest(run.sheet);
    // The checksum covers everything written so far, heading included, and has to come last:
    // ReadKeptTest takes the final 17 characters for it.
    out += Hex(Checksum(out)) + "\n";
    return out;
}

std::optional<KeptTest> ReadKeptTest(std::string_view text) {
    if (text.size() < KeptHeading.size() + ChecksumLine || !text.starts_with(KeptHeading) ||
        text.back() != '\n') {
        return std::nullopt;
    }
    const std::string_view signedPart = text.substr(0, text.size() - ChecksumLine);
    if (Hex(Checksum(signedPart)) != text.substr(signedPart.size(), ChecksumLine - 1)) {
        return std::nullopt;
    }
    std::string_view rest = signedPart.substr(KeptHeading.size());
    KeptTest kept;
    kept.testId = std::string(NextLine(rest));
    std::int64_t ran = 0;
    // The operands of || run left to right, so the time run is read first and the calendar time
    // second, as they were written.
    if (!ParseCount(NextLine(rest), ran) || !ParseCount(NextLine(rest), kept.writtenAt)) {
        return std::nullopt;
    }
    // The cap keeps TimeLimit - kept.ran in TimeRunOnReturn from going negative.
    kept.ran = std::min(std::chrono::milliseconds{ran}, TimeLimit);
    kept.separator = std::string(NextLine(rest));
    kept.rows = std::string(rest);
    if (!IsHexId(kept.testId) || !IsSeparator(kept.separator)) {
        return std::nullopt;
    }
    TestRun check;
    if (!ResumeTest(check, kept.rows, kept.separator, SteadyTime{})) {
        return std::nullopt;
    }
    return kept;
}

TimeRun TimeRunOnReturn(const KeptTest& kept, std::int64_t calendarNow) {
    if (calendarNow < kept.writtenAt) {
        return {TimeLimit, true};
    }
    const auto away = std::chrono::milliseconds{calendarNow - kept.writtenAt};
    // With 540000 ms run and 120000 away, only the 60000 that remain are added, giving 600000.
    return {kept.ran + std::min(away, TimeLimit - kept.ran), false};
}
