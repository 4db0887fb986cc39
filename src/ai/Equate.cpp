/*
 * Reads a tuning file of "key:expression" lines into pre-split postfix token lists, then answers a
 * query by running its tokens on a float stack. Each token is applied as an operator when the
 * stack holds enough operands. Otherwise it pushes the published value or variable of that name,
 * or else its own leading number. Published values and variables live in two reusable tables, and
 * each publishing call replaces a table wholesale. load must run before queries, since it fills
 * the equations and sets the debug flag through eval.
 */
#include "ai/Equate.h"

#include <charconv>
#include <cmath>
#include <iostream>

#include "ai/AnswerInt.h"
#include "engine/FileSystem.h"
#include "engine/LuaSandbox.h"
#include "engine/Random.h"

namespace {

// The C locale's six white-space characters, tested directly so that tokenising does not depend on
// the locale.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number that the token's longest leading decimal prefix denotes:
// [sign] digits [. digits] or [sign] . digits, then an optional exponent
// with at least one digit. "inf", "nan" and hexadecimal are not numbers
// here; "0x10" reads as its leading 0 and "12abc" as 12. No prefix gives 0.
float leadingNumber(std::string_view token)
{
    size_t i = 0;
    // The sign is read here and applied at the end, because from_chars accepts no leading '+';
    // parsing starts after the sign either way.
    const bool negative = i < token.size() && token[i] == '-';
    if (i < token.size() && (token[i] == '-' || token[i] == '+'))
        ++i;
    const size_t start = i;
    // Counts digits on both sides of the point, so ".5" is a number, while "." or "-" alone gives
    // 0.
    size_t digits = 0;
    while (i < token.size() && isDigit(token[i]))
        ++i, ++digits;
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && isDigit(token[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    bool negativeExponent = false;
    // An exponent is taken only when it has at least one digit; "1.5e" and "2e+" stop before the
    // 'e' and read as 1.5 and 2.
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        size_t j = i + 1;
        negativeExponent = j < token.size() && token[j] == '-';
        if (j < token.size() && (token[j] == '-' || token[j] == '+'))
            ++j;
        if (j < token.size() && isDigit(token[j])) {
            while (j < token.size() && isDigit(token[j]))
                ++j;
            i = j;
        } else {
            negativeExponent = false;
        }
    }
    double magnitude = 0;
    // The range has already been checked, so from_chars reads all of it, exponent included.
    const auto [end, error] = std::from_chars(token.data() + start, token.data() + i, magnitude);
    (void)end;
    // from_chars leaves the value untouched when it is out of range, so "1e-999" becomes 0 and
    // "1e999" becomes HUGE_VAL before narrowing.
    if (error == std::errc::result_out_of_range)
        magnitude = negativeExponent ? 0.0 : HUGE_VAL;
    return narrowAnswer(negative ? -magnitude : magnitude);
}

struct OperatorName {
    std::string_view text;
    int operands;
};

// In the order operators are recognised; indexed by Op.
constexpr OperatorName kOperators[] = {
    {"", 0},     {"+", 2},    {"-", 2},    {"*", 2},     {"**", 2},    {"/", 2},
    {">", 2},    {"<", 2},    {"=", 2},    {"!=", 2},    {"min()", 2}, {"max()", 2},
    {"&", 2},    {"|", 2},    {"^", 2},    {"%", 2},     {"abs()", 1}, {"rand()", 0},
};

} // namespace

void Equate::load(const std::string& name)
{
    // Tuning files are shared like scripts and capped like them.
    const std::string path = "ai/" + name + ".txt";
    ReadFailure failure;
    const auto text = LuaSandbox::readScript(path, failure);
    // The limit is printed in MiB by shifting the byte limit right by 20.
    if (failure.tooLarge)
        std::cerr << path << " is larger than " << (LuaSandbox::kMaxScriptBytes >> 20) << " MiB; not read" << std::endl;
    else if (!text && !failure.missing)
        std::cerr << path << ": " << failure.why << "; not read" << std::endl;
    // With no text the entries are still cleared, so every query then answers 0.
    parse(text ? *text : std::string_view());
    // This is read after parsing and through eval, so a "debug" entry can use values published
    // before load.
    debug = eval("debug") > 0;
}

void Equate::parse(std::string_view text)
{
    equations.clear();
    // Lines split on '\n' only; a '\r' before it stays in the expression text but counts as blank,
    // so it never forms a token.
    while (!text.empty()) {
        const size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        text = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        Expression expression;
        expression.text = line.substr(colon + 1);
        std::string_view rest = expression.text;
        while (!rest.empty()) {
            size_t begin = 0;
            while (begin < rest.size() && isBlank(rest[begin]))
                ++begin;
            size_t end = begin;
            while (end < rest.size() && !isBlank(rest[end]))
                ++end;
            if (end > begin) {
                Token token;
                token.text = rest.substr(begin, end - begin);
                token.number = leadingNumber(token.text);
                // Only exact matches count: "2+" is the number 2, not an addition, and the empty
                // entry at index 0 can equal no token.
                for (size_t op = 1; op < std::size(kOperators); ++op)
                    if (kOperators[op].text == token.text)
                        token.op = static_cast<Op>(op);
                expression.tokens.push_back(std::move(token));
            }
            rest = rest.substr(end);
        }
        // Keys keep their surrounding blanks, so " bmine" and "bmine" are different queries.
        equations.insert_or_assign(std::string(line.substr(0, colon)), std::move(expression));
    }
}

std::vector<std::string> Equate::keys() const
{
    std::vector<std::string> names;
    for (const auto& [key, expression] : equations)
        names.push_back(key);
    return names;
}

const float* Equate::published(std::string_view name) const
{
    // Values shadow variables of the same name.
    if (const float* value = values.find(name))
        return value;
    return variables.find(name);
}

Equate::Published Equate::getValues() const
{
    return values.toMap();
}

Equate::Table::Entry& Equate::Table::next()
{
    // Entries past count are reused rather than dropped, so the callers' name.assign can reuse
    // each string's room.
    if (count == entries.size())
        entries.emplace_back();
    return entries[count++];
}

void Equate::Table::assign(const Published& published)
{
    count = 0;
    for (const auto& [name, number] : published) {
        Entry& e = next();
        e.name.assign(name);
        e.number = number;
    }
}

void Equate::Table::assign(std::span<const std::string_view> names, std::span<const float> numbers)
{
    count = 0;
    // Stops at the shorter span; a name listed twice is stored twice, and find sees only the
    // first.
    for (size_t i = 0; i < names.size() && i < numbers.size(); ++i) {
        Entry& e = next();
        e.name.assign(names[i]);
        e.number = numbers[i];
    }
}

const float* Equate::Table::find(std::string_view name) const
{
    for (size_t i = 0; i < count; ++i)
        if (entries[i].name == name)
            return &entries[i].number;
    return nullptr;
}

Equate::Published Equate::Table::toMap() const
{
    Published map;
    // emplace ignores a later duplicate name, which matches find's rule that the first entry wins.
    for (size_t i = 0; i < count; ++i)
        map.emplace(entries[i].name, entries[i].number);
    return map;
}

float Equate::eval(const std::string& name)
{
    const auto entry = equations.find(name);
    if (entry == equations.end())
        return 0;
    // Example: "bmine 2 *" with bmine published as 3 pushes 3, then 2, then multiplies them to
    // give 6.
    stack.clear();
    for (const Token& token : entry->second.tokens) {
        // An operator without enough operands is read like any other token: "+" on an empty stack
        // pushes a published "+" if there is one, else its leading number 0.
        if (token.op != Op::None && operate(token.op))
            continue;
        // Names are checked first, so even a numeric token such as "2" yields a value published as
        // "2" if there is one.
        const float* value = published(token.text);
        stack.push_back(value ? *value : token.number);
    }
    // Only the top counts; values left below it are ignored, and an expression with no tokens
    // answers 0.
    const float result = stack.empty() ? 0.0f : stack.back();
    if (debug)
        std::cout << name << ':' << result << '\n';
    return result;
}

bool Equate::operate(Op op)
{
    // kOperators is indexed by Op, so its order must follow the enum.
    const size_t operands = static_cast<size_t>(kOperators[static_cast<size_t>(op)].operands);
    if (stack.size() < operands)
        return false;
    // rand() needs no operand and pushes a new one.
    if (op == Op::Rand) {
        stack.push_back(static_cast<float>(randomInt()));
        return true;
    }
    if (op == Op::Abs) {
        stack.back() = std::fabs(stack.back());
        return true;
    }
    // The top is the right operand: "10 3 -" gives 7 and "2 3 **" gives 8.
    const float b = stack.back();
    stack.pop_back();
    const float a = stack.back();
    stack.pop_back();
    float result = 0;
    switch (op) {
    case Op::Add: result = a + b; break;
    case Op::Sub: result = a - b; break;
    case Op::Mul: result = a * b; break;
    case Op::Pow: result = std::pow(a, b); break;
    case Op::Div: result = a / b; break;
    case Op::Greater: result = a > b ? 1.0f : 0.0f; break;
    case Op::Less: result = a < b ? 1.0f : 0.0f; break;
    case Op::Equal: result = a == b ? 1.0f : 0.0f; break;
    case Op::NotEqual: result = a != b ? 1.0f : 0.0f; break;
    case Op::Min: result = a < b ? a : b; break;
    case Op::Max: result = a < b ? b : a; break;
    // Any non-zero operand counts as true, and the result is 0 or 1.
    case Op::And: result = a != 0 && b != 0 ? 1.0f : 0.0f; break;
    case Op::Or: result = a != 0 || b != 0 ? 1.0f : 0.0f; break;
    // This is not bitwise: the result is 1 when the two integer forms differ, else 0.
    case Op::Xor: result = answerToInt(a) == answerToInt(b) ? 0.0f : 1.0f; break;
    case Op::Mod: {
        const int divisor = answerToInt(b);
        if (divisor == 0) {
            std::cout << "Error mod 0\n";
            return true;  // both operands stay consumed
        }
        result = static_cast<float>(answerRemainder(answerToInt(a), divisor));
        break;
    }
    default: break;
    }
    stack.push_back(result);
    return true;
}
