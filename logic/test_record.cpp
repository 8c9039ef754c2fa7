#include "test_record.h"

#include "test_lifecycle.h"

#include <cstddef>
#include <vector>

namespace {

void AppendField(std::string& out, const std::string& text) {
    for (const char c : text) {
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

bool ResumeTest(TestRun& run, const std::string& record, SteadyTime deadline) {
    if (StateOf(run.sheet) != TestState::Ready) {
        return false;
    }
    const auto recorded = ReadRecord(record);
    if (!recorded) {
        return false;
    }
    for (std::size_t i = 0; i < ProblemCount; ++i) {
        run.sheet.rows[i].dividend = recorded->rows[i].dividend;
        run.sheet.rows[i].divisor = recorded->rows[i].divisor;
        run.sheet.rows[i].entry = recorded->rows[i].entry;
    }
    StartTest(run, deadline - TimeLimit);
    return true;
}
