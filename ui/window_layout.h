#pragma once

// The test window's controls: their names, places, sizes, texts and faces, laid out for 96 dots
// per inch. The one place they are written: the desktop window (TForm1) is built from these
// tables, and the web page's markup and style sheet are generated from them.
// Plain C++ with no toolkit, so that both can read it.

#include "test_sheet.h"

#include <array>
#include <cstddef>
#include <string>

namespace WindowLayout {

struct Box {
    int left;
    int top;
    int width;
    int height;
};

// Times New Roman, standing in Liberation Serif (which has its metrics); MS Sans Serif, standing
// in Liberation Sans.
enum class Face { Serif, Sans };

struct Font {
    Face face;
    int pixelHeight;
};

enum class Kind { Label, Button, GroupBox, Entry, TimeLeft };

struct Control {
    const char* name;
    Kind kind;
    // Labels size themselves to their text: their width and height are the initial text's.
    Box box;
    const char* text;
    Font font;
};

// The window's name: the title bar's, the task bar's and screen readers' (the application's
// display name), and the web page's title.
inline constexpr char WindowName[] = "Деление десятичных дробей";

// The window's place on the desktop and the size inside its frame (an outer width of 569; the
// height leaves the done button, bottom at 481, whole with the margin the title keeps from the
// top).
inline constexpr Box Window{331, 164, 553, 489};
inline constexpr Font DefaultFont{Face::Sans, 11};
inline constexpr Font InstructionsFont{Face::Sans, 13};
inline constexpr Font RowFont{Face::Serif, 16};
// The rows' entries, which the desktop draws in the window's own font.
inline constexpr Font EntryFont = DefaultFont;

// Label78 names the decimal separator between these two texts.
inline constexpr char SeparatorTextBefore[] = "разделитель символ \"";
inline constexpr char SeparatorTextAfter[] = "\"";

inline constexpr Control Label1{
    "Label1", Kind::Label, {8, 8, 74, 21}, "Тест № 5", {Face::Serif, 19}};
inline constexpr Control Label2{
    "Label2", Kind::Label, {216, 8, 63, 23}, "5 класс", {Face::Serif, 21}};
inline constexpr Control Label3{
    "Label3", Kind::Label, {80, 32, 312, 27}, "\"Деление десятичных дробей\"", {Face::Serif, 24}};
inline constexpr Control Label4{"Label4",
                                Kind::Label,
                                {16, 64, 278, 16},
                                "Задание: выполните действия за 10 минут",
                                InstructionsFont};
inline constexpr Control Label5{"Label5",
                                Kind::Label,
                                {16, 80, 442, 16},
                                "введите правильный ответ с клавиатуры в поле рядом с примером.",
                                InstructionsFont};
inline constexpr Control Label6{
    "Label6",
    Kind::Label,
    {16, 96, 525, 16},
    "чтоб начать тест нажмите кнопку начать, по окончанию нажмите кнопку готово",
    InstructionsFont};
// The text with the separator of the Russian locale, which the instructions address.
inline constexpr Control Label78{
    "Label78", Kind::Label, {16, 112, 153, 16}, "разделитель символ \",\"", InstructionsFont};
inline constexpr Control Button1{
    "Button1", Kind::Button, {248, 136, 75, 25}, "Начать", DefaultFont};
// Not in the desktop layout the window comes from: the time left, right of «Начать», which it
// replaces while the test runs.
inline constexpr Control TimeLeft{
    "TimeLeft", Kind::TimeLeft, {344, 140, 96, 16}, "", InstructionsFont};
inline constexpr Control GroupBox1{
    "GroupBox1", Kind::GroupBox, {40, 168, 481, 273}, "Деление десятичных дробей", DefaultFont};
// The grade label's first text is the sheet's (InitialGradeLabelText), which grading rewrites.
inline constexpr Control Label77{
    "Label77", Kind::Label, {40, 440, 50, 13}, InitialGradeLabelText, DefaultFont};
inline constexpr Control Button2{
    "Button2", Kind::Button, {256, 456, 75, 25}, "Готово!", DefaultFont};

// The controls on the window itself, in the order the window has them (and the page's markup).
inline constexpr std::array<const Control*, 12> WindowControls{
    &Label1,  &Label2,  &Label3,   &Label4,    &Label5,  &Label6,
    &Label78, &Button1, &TimeLeft, &GroupBox1, &Label77, &Button2};

// The rows inside GroupBox1: row n (1 to 10) has its top at RowPitch × n, its controls in these
// columns.
inline constexpr int RowPitch = 24;
inline constexpr std::size_t RowCount = 10;

enum class Column { Number, Dividend, Colon, Divisor, Equals, Entry, Verdict, Answer };
inline constexpr std::size_t ColumnCount = 8;

struct ColumnLayout {
    Column column;
    int left;
    // The initial text's size; the entry's is the edit box's.
    int width;
    int height;
};

inline constexpr std::array<ColumnLayout, ColumnCount> Columns{{
    {Column::Number, 8, 12, 19},
    {Column::Dividend, 32, 35, 19},
    {Column::Colon, 80, 3, 19},
    {Column::Divisor, 96, 35, 19},
    {Column::Equals, 144, 9, 19},
    {Column::Entry, 168, 121, 21},
    {Column::Verdict, 312, 56, 19},
    {Column::Answer, 400, 35, 19},
}};

inline constexpr const ColumnLayout& ColumnOf(Column column) {
    return Columns[static_cast<std::size_t>(column)];
}

inline constexpr int RowTop(std::size_t rowIndex) {
    return RowPitch * static_cast<int>(rowIndex + 1);
}

// The fixed texts of a row: its number is "1." to "10.".
inline constexpr char ColonText[] = ":";
inline constexpr char EqualsText[] = "=";

// The numbers in the controls' names, per row, in the order of Column: "Label7" is row 1's
// number, "Edit1" its entry.
inline constexpr std::array<std::array<int, ColumnCount>, RowCount> RowControlNumbers{{
    {7, 8, 9, 10, 11, 1, 13, 12},
    {14, 15, 16, 17, 18, 2, 19, 20},
    {21, 22, 24, 23, 25, 3, 26, 27},
    {28, 29, 30, 31, 32, 4, 33, 34},
    {35, 36, 37, 38, 39, 5, 40, 41},
    {42, 43, 44, 45, 46, 6, 47, 48},
    {49, 50, 51, 52, 53, 7, 54, 55},
    {56, 57, 58, 59, 60, 8, 61, 62},
    {63, 64, 65, 66, 67, 9, 68, 69},
    {70, 71, 72, 73, 74, 10, 75, 76},
}};

// The name of row `rowIndex`'s control in `column` ("Label7", "Edit1" …).
inline std::string RowControlName(std::size_t rowIndex, Column column) {
    const int number = RowControlNumbers[rowIndex][static_cast<std::size_t>(column)];
    return (column == Column::Entry ? "Edit" : "Label") + std::to_string(number);
}

// The layout's verdict colours, on a light background: green (clGreen) and red (clRed); red is
// the time left's colour in the last minute too. On a dark background both are lightened until
// readable (ColourContrast::OnBackground): the window's on the desktop's own background, the
// page's on PageDarkCanvas.
struct Rgb {
    int red;
    int green;
    int blue;
};
inline constexpr Rgb Green{0x00, 0x80, 0x00};
inline constexpr Rgb Red{0xFF, 0x00, 0x00};
// The lightest of the browsers' dark canvases (Firefox's; Chromium's is #121212): a colour
// readable on it is readable on the darker ones.
inline constexpr Rgb PageDarkCanvas{0x1C, 0x1B, 0x22};

// How long an announcement of the time left stays for screen readers to take, on the desktop
// and on the page alike.
inline constexpr int AnnouncementHoldMilliseconds = 5000;

} // namespace WindowLayout
