#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/**
 * A computer player's tuning file: it answers named queries ("bmine",
 * "attackq" ...) with floats, reading the numbers the computer player
 * publishes before asking. This class reads equation files, "ai/<name>.txt",
 * whose entries are postfix expressions; `LuaEq` answers the same queries
 * from a script. Main thread only.
 *
 * File: one entry per line, "key:expression"; the key is everything before
 * the first ':' and is not trimmed; a line without ':' is ignored; a later
 * line replaces an earlier one with the same key. The expression is a list of
 * white-space separated tokens, split once when the file is read.
 */
class Equate {
public:
    using Published = std::map<std::string, float, std::less<>>;

    Equate() = default;
    virtual ~Equate() = default;
    Equate(const Equate&) = delete;
    Equate& operator=(const Equate&) = delete;

    // Reads "ai/<name>.txt" (a missing file leaves no entries: every query
    // answers 0), then sets the debug flag from the query "debug".
    virtual void load(const std::string& name);
    // The answer to a query; 0 for a name the file does not define. With the
    // debug flag set each defined query prints "name:answer".
    virtual float eval(const std::string& name);
    // Nothing for equation files; scripts run their "init".
    virtual void init() {}

    // Replace (never merge) the world values and the per-query variables,
    // from a table or from names and values in step. The tables keep their
    // room: publishing allocates nothing once they have held the largest set.
    void updateValues(const Published& published) { values.assign(published); }
    void updateVars(const Published& published) { variables.assign(published); }
    void updateValues(std::span<const std::string_view> names, std::span<const float> numbers) { values.assign(names, numbers); }
    void updateVars(std::span<const std::string_view> names, std::span<const float> numbers) { variables.assign(names, numbers); }

    // The world values published last, as a table.
    Published getValues() const;

    // What a query reading `name` sees: the published value, else the
    // published variable, else nothing.
    const float* published(std::string_view name) const;

    // Replaces the entries by those of an equation file's text.
    void parse(std::string_view text);
    // The keys defined, in order.
    std::vector<std::string> keys() const;
    bool isDebug() const { return debug; }

protected:
    enum class Op : uint8_t {
        None, Add, Sub, Mul, Pow, Div, Greater, Less, Equal, NotEqual,
        Min, Max, And, Or, Xor, Mod, Abs, Rand
    };
    struct Token {
        Op op = Op::None;
        float number = 0;  // the token's leading decimal number, 0 for none
        std::string text;
    };
    struct Expression {
        std::string text;
        std::vector<Token> tokens;
    };

    // Applies an operator when the stack holds its operands.
    bool operate(Op op);

    // Published names with their numbers; the first of a name counts.
    class Table {
    public:
        void assign(const Published& published);
        void assign(std::span<const std::string_view> names, std::span<const float> numbers);
        const float* find(std::string_view name) const;
        Published toMap() const;

    private:
        struct Entry {
            std::string name;
            float number = 0;
        };
        Entry& next();
        std::vector<Entry> entries;   // the first `count` hold the set; the rest keep their room
        size_t count = 0;
    };

    std::map<std::string, Expression, std::less<>> equations;
    Table values;
    Table variables;
    bool debug = false;

private:
    std::vector<float> stack;  // kept between queries so they allocate nothing
};
