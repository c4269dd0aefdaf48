// Fields and cells of a table's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/table_text.hpp"

using namespace zarbet::import;

namespace {

// Checks the three steps from a table's text to its values: finding the delimiter, splitting a
// line into fields, and reading a cell as number, missing or text. The split cases go through
// fields_of, which turns the views of split_fields into strings that can be compared. What counts
// as a number depends on the number_rules handed in, so the same text can give different results.
std::vector<std::string> fields_of(std::string_view line, char d)
{
    std::vector<std::string_view> f;
    std::string scratch;
    split_fields(line, d, f, scratch);
    // The fields are views, so they are copied into strings while the scratch buffer still lives;
    // returning the views themselves could leave them dangling.
    return {f.begin(), f.end()};
}

TEST(ImportTableText, SplitsFieldsWithQuotesBlanksAndEmptyCells)
{
    struct split_case {
        const char* line;
        char delimiter;
        std::vector<std::string> fields;
    };
    const split_case cases[] = {
        {"a,b,c", ',', {"a", "b", "c"}},
        {"\"2023-07-10 00:00\",1,\"x, y\"", ',', {"2023-07-10 00:00", "1", "x, y"}},
        {"\"say \"\"hi\"\"\",2", ',', {"say \"hi\"", "2"}},
        {" 1 , 2 ,", ',', {"1", "2", ""}},
        {"a;;c", ';', {"a", "", "c"}},
        {"12,5;7", ';', {"12,5", "7"}},
        {"a\tb\t\tc", '\t', {"a", "b", "", "c"}},
        {"  2023   120  1330 ", blank_delimiter, {"2023", "120", "1330"}},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(fields_of(c.line, c.delimiter), c.fields);
    }
}

TEST(ImportTableText, ReadsNumbersMissingWordsAndDecimalCommas)
{
    number_rules point;
    number_rules comma;
    comma.decimal_comma = true;
    comma.missing_words = {"-999", "---"};
    // Missing numbers are compared by value, not by spelling: "-999,00" is not among the missing
    // words but reads as -999 and so is missing.
    comma.missing_numbers = {-999.0};
    struct cell_case {
        const char* text;
        const number_rules* rules;
        cell_value kind;
        double value;
        bool comma;
    };
    const cell_case cases[] = {
        {"12.5", &point, cell_value::number, 12.5, false},
        {"+3", &point, cell_value::number, 3.0, false},
        {"1e3", &point, cell_value::number, 1000.0, false},
        {"12,5", &point, cell_value::text, 0.0, false},  // with comma delimiters, no decimal comma
        {"12,5", &comma, cell_value::number, 12.5, true},
        {"-0,3", &comma, cell_value::number, -0.3, true},
        {"", &point, cell_value::missing, 0.0, false},
        {"NA", &point, cell_value::missing, 0.0, false},
        {"NaN", &point, cell_value::missing, 0.0, false},
        {"null", &point, cell_value::missing, 0.0, false},
        {"-999", &comma, cell_value::missing, 0.0, false},
        {"-999", &point, cell_value::number, -999.0, false},
        {"-999,00", &comma, cell_value::missing, 0.0, true},  // the same number
        {"inf", &point, cell_value::text, 0.0, false},
        {"12.5x", &point, cell_value::text, 0.0, false},
    };
    for (const cell_case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 0.0;
        bool seen = false;
        EXPECT_EQ(read_cell(c.text, *c.rules, v, seen), c.kind);
        // The value is compared for numbers only; the 0.0 in the other cases is a filler.
        if (c.kind == cell_value::number) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
        // The flag tells that a decimal comma was met, even if the cell then turns out to be
        // missing.
        EXPECT_EQ(seen, c.comma);
    }
}

TEST(ImportTableText, TellsTheDelimiterFromTheNamesAndAData)
{
    EXPECT_EQ(common_delimiter("time,temp", "2023-01-01T00:00,1.5"), ',');
    // The data line also holds a comma, in 1,5, but the semicolon must win.
    EXPECT_EQ(common_delimiter("Datum;Zeit;T [°C]", "01.02.2023;00:00;1,5"), ';');
    EXPECT_EQ(common_delimiter("a\tb", "1\t2"), '\t');
    EXPECT_EQ(common_delimiter("year doy temp", "2023 1 -3.5"), blank_delimiter);
    // With a single column there is nothing to split on, and the answer is the null character.
    EXPECT_EQ(common_delimiter("one", "1"), '\0');
}

}  // namespace
