/*
 * Tests for the postfix evaluator `Equate` and for the conversion helpers in AnswerInt. Each case
 * parses one or more "key:expression" lines and may publish named values or variables. It then
 * evaluates a key and checks the float answer and anything printed. The table test captures
 * standard output around each eval, so a row's printed text must match exactly, and an empty text
 * means nothing was printed. The loading test switches the working folder to a temporary one,
 * because load reads files from the "ai" folder under it.
 */
#include "ai/Equate.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ai/AnswerInt.h"
#include "engine/Random.h"
#include "support/BadFiles.h"
#include "support/TempDir.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Row {
    const char* expression;
    Equate::Published values;
    float expected;
    const char* printed;
};

} // namespace

TEST(Equate, EvaluatesTheTableOfCases)
{
    // Worked rows: "7 -2 %" gives 1 and "-7 2 %" gives -1, so the remainder keeps the dividend's
    // sign. "7.9 2.9 %" gives 1 because the operands are truncated to 7 and 2. "2 3 ^" gives 1,
    // the bitwise exclusive-or of 2 and 3. "1e30 7 %" gives 1 because 1e30 saturates to
    // 2147483647, which leaves 1 after dividing by 7. A token is read by its leading number
    // ("12abc" is 12), while "inf", "nan1" and "0x10" answer 0.
    const std::vector<Row> rows = {
        {"3 4 -", {}, -1, ""},
        {"2 3 **", {}, 8, ""},
        {"7 2 /", {}, 3.5f, ""},
        {"7 -2 %", {}, 1, ""},
        {"-7 2 %", {}, -1, ""},
        {"7.9 2.9 %", {}, 1, ""},
        {"5 0 %", {}, 0, "Error mod 0\n"},
        {"1 5 0 %", {}, 1, "Error mod 0\n"},
        {"1 +", {}, 0, ""},
        {"abs()", {}, 0, ""},
        {"-3 abs()", {}, 3, ""},
        {"2 3 ^", {}, 1, ""},
        {"2.5 2.1 ^", {}, 0, ""},
        {"1 2 3", {}, 3, ""},
        {"inf", {}, 0, ""},
        {"nan1", {}, 0, ""},
        {"0x10", {}, 0, ""},
        {"12abc", {}, 12, ""},
        {"-.5e1x", {}, -5, ""},
        {"1e", {}, 1, ""},
        {"1e50", {}, std::numeric_limits<float>::infinity(), ""},
        {"x 2 %", {{"x", kNaN}}, 0, ""},
        {"x 2 ^", {{"x", kNaN}}, 1, ""},
        {"-2147483648 -1 %", {}, 0, ""},
        {"1e30 7 %", {}, 1, ""},
        {"", {}, 0, ""},
        {"x 1 + y *", {{"x", 2}, {"y", 3}}, 9, ""},
        {"+ 1 +", {{"+", 4}}, 5, ""},
        {"5 min() 4 max()", {}, 4, ""},
        {"2 5 min() 4 max()", {}, 4, ""},
        {"x 0 & x 1 & x 0 | +", {{"x", kNaN}}, 2, ""},
        {"x x != x x = +", {{"x", kNaN}}, 1, ""},
        {"1 0 / 0 0 / !=", {}, 1, ""},
    };
    for (const Row& row : rows) {
        Equate equate;
        // Every row becomes the one-line file "q:<expression>", so the key queried is always "q".
        equate.parse(std::string("q:") + row.expression + "\n");
        equate.updateValues(row.values);
        // Capture starts after parse and updateValues, so only what eval prints is compared.
        testing::internal::CaptureStdout();
        const float answer = equate.eval("q");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed) << row.expression;
        EXPECT_EQ(answer, row.expected) << row.expression;
    }
}

TEST(Equate, ReadsTheFileRules)
{
    Equate equate;
    // These lines check the file rules. A line with no colon is skipped, and a repeated key keeps
    // its last expression. The key is taken verbatim up to the first colon, so "bwait " is its own
    // key and "pair" has the expression "x:2". A trailing carriage return is dropped, the key may
    // be empty, and a last line without a newline still counts.
    equate.parse("a comment without a colon\n"
                 "bwait:1\n"
                 "bwait:2\n"
                 "bwait :7\n"
                 "pair:x:2\n"
                 "empty:\n"
                 "crlf:4 5 +\r\n"
                 ":6\n"
                 "last:8");
    EXPECT_EQ(equate.eval("bwait"), 2);
    EXPECT_EQ(equate.eval("bwait "), 7);
    EXPECT_EQ(equate.eval("pair"), 0);
    // "x:2" is a single token, so it answers only once a value of that exact name is published.
    equate.updateValues({{"x:2", 9}});
    EXPECT_EQ(equate.eval("pair"), 9);
    EXPECT_EQ(equate.eval("empty"), 0);
    EXPECT_EQ(equate.eval("crlf"), 9);
    EXPECT_EQ(equate.eval(""), 6);
    EXPECT_EQ(equate.eval("last"), 8);
    // Keys are case-sensitive, and an unknown key answers 0.
    EXPECT_EQ(equate.eval("Bwait"), 0);
    // keys() lists every key once, in sorted order, with the empty key first.
    EXPECT_EQ(equate.keys(), (std::vector<std::string>{"", "bwait", "bwait ", "crlf", "empty", "last", "pair"}));
}

TEST(Equate, PublicationsReplaceAndValuesShadowVariables)
{
    Equate equate;
    equate.parse("q:a b +\n");
    // Published values shadow variables: a is 1 from the values, and b is 20 from the variables.
    equate.updateValues({{"a", 1}});
    equate.updateVars({{"a", 10}, {"b", 20}});
    EXPECT_EQ(equate.eval("q"), 21);
    // Each updateVars call replaces the whole variable set, so b is gone and q becomes 1 + 0.
    equate.updateVars({{"c", 5}});
    EXPECT_EQ(equate.eval("q"), 1);
    equate.updateValues({});
    equate.updateVars({{"a", 3}, {"b", 4}});
    EXPECT_EQ(equate.eval("q"), 7);
}

TEST(Equate, RandDrawsFromTheSharedGenerator)
{
    Equate equate;
    equate.parse("q:rand() rand() -\nr:1 rand()\n");
    // Reseeding before each eval makes rand() repeat the draws that randomInt made, which shows
    // that both read one generator. In "1 rand()" the answer is the first draw, the top of the
    // stack.
    seedRandom(77);
    const int first = randomInt();
    const int second = randomInt();
    seedRandom(77);
    EXPECT_EQ(equate.eval("q"), float(first - second));
    seedRandom(77);
    EXPECT_EQ(equate.eval("r"), float(first));
}

TEST(Equate, LoadsFromTheAiFolderAndPrintsWhenDebugging)
{
    TempDir dir;
    dir.write("ai/loud.txt", "debug:1\nbmine:3\n");
    dir.write("ai/quiet.txt", "bmine:2.5 2 *\n");
    // load reads ai/<name>.txt relative to the working folder, so the folder stays switched for
    // the rest of the test.
    ScopedCwd cwd(dir.path());

    Equate loud;
    testing::internal::CaptureStdout();
    loud.load("loud");
    EXPECT_TRUE(loud.isDebug());
    EXPECT_EQ(loud.eval("bmine"), 3);
    EXPECT_EQ(loud.eval("undefined"), 0);
    // With debug set, only the line for the defined key, "bmine:3", is printed; the undefined
    // query adds nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "bmine:3\n");

    Equate quiet;
    quiet.load("quiet");
    EXPECT_FALSE(quiet.isDebug());
    EXPECT_EQ(quiet.eval("bmine"), 5);

    Equate missing;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A missing file is silent on both streams, and every key then answers 0.
    missing.load("absent");
    EXPECT_EQ(missing.eval("bmine"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // A file that cannot be read answers as a missing one, with a line.
    for (const badfile::Case& c : badfile::kCases) {
        badfile::make(dir, "ai/bad.txt", c.kind);
        Equate bad;
        testing::internal::CaptureStderr();
        bad.load("bad");
        const std::string err = testing::internal::GetCapturedStderr();
        std::filesystem::remove_all(dir / "ai/bad.txt");
        EXPECT_EQ(bad.eval("bmine"), 0) << c.what;
        // An empty file is just an empty rule set. Any other bad file must print its path followed
        // by the reason as the first text on standard error.
        if (c.kind == badfile::Kind::Empty)
            EXPECT_EQ(err, "") << c.what;
        else
            EXPECT_EQ(err.find(std::string("ai/bad.txt: ") + c.says), 0u) << c.what << ": " << err;
    }
}

TEST(AnswerInt, TruncatesAndSaturates)
{
    // answerToInt truncates toward zero, maps NaN to 0 and saturates out-of-range values to
    // INT_MIN or INT_MAX. answerRemainder gives 0 for INT_MIN % -1 instead of overflowing.
    const struct {
        float answer;
        int expected;
    } rows[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {kNaN, 0},
        {std::numeric_limits<float>::infinity(), INT_MAX},
        {-std::numeric_limits<float>::infinity(), INT_MIN},
        {3e9f, INT_MAX},
        {-3e9f, INT_MIN},
        {-2147483648.0f, INT_MIN},
    };
    for (const auto& row : rows)
        EXPECT_EQ(answerToInt(row.answer), row.expected) << row.answer;
    EXPECT_EQ(answerRemainder(INT_MIN, -1), 0);
    EXPECT_EQ(answerRemainder(-7, 2), -1);
    // narrowAnswer turns a double too large for a float into infinity and keeps NaN as NaN.
    EXPECT_TRUE(std::isinf(narrowAnswer(1e300)));
    EXPECT_TRUE(std::isnan(narrowAnswer(std::nan(""))));
}
