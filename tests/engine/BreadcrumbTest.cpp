/*
 * Compares Breadcrumb, a fixed-capacity text buffer, with std::stringstream for replacements and
 * formatted writes. It checks that text past kCapacity is dropped and that snapshot copies at most
 * the size it is given. It also checks that snapshot can run while another thread rewrites the
 * text, yielding only characters that thread writes.
 */
#include "engine/Breadcrumb.h"

#include <atomic>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

// Each sequence of replacements and writes leaves the same text in a
// breadcrumb as in a string stream opened for reading and writing.
TEST(Breadcrumb, BehavesLikeAStringStream)
{
    using Step = std::function<void(Breadcrumb&, std::stringstream&)>;
    // On a stream opened for input and output, str sets the text and moves the write position back
    // to the start, so a later write overlays it: "XY" over "0123456789abcdef" gives
    // "XY23456789abcdef".
    auto replace = [](std::string text) -> Step {
        return [text](Breadcrumb& b, std::stringstream& s) { b.str(text); s.str(text); };
    };
    // Replacing, then writing the same text again.
    auto reset = [](std::string text) -> Step {
        // reset must equal setting the text and then writing it once more, that is the text with
        // the write position at its end, so "Order 3\n" is appended after "Tick Unit \n".
        return [text](Breadcrumb& b, std::stringstream& s) { b.reset(text); s.str(text); s << text; };
    };
    // Values go through the stream's default formatting, for example 26.6666667 as "26.6667", 1e-7
    // as "1e-07", 1234567.0 as "1.23457e+06" and true as "1".
    auto put = [](auto value) -> Step {
        return [value](Breadcrumb& b, std::stringstream& s) { b << value; s << value; };
    };
    const struct { const char* name; std::vector<Step> steps; } cases[] = {
        {"overlay keeps the tail", {replace("0123456789abcdef"), put("XY")}},
        {"label again, then details", {replace("tick sector\n"), put("tick sector\n"), put("unit "), put(42)}},
        {"packet line", {replace(""), put("do c"), put(9), put(" "), put(1234L), put('\n')}},
        {"writes extend the text", {replace("ab"), put("cdef"), put(std::string("gh"))}},
        {"numbers", {put(-7), put(' '), put(18446744073709551615ull), put(' '), put(26.6666667), put(' '),
                     put(1.7f), put(' '), put(1e-7), put(' '), put(1234567.0), put(' '), put(true)}},
        {"vectors", {put(glm::vec3(1.5f, -2, 0)), put('|'), put(glm::vec4(1, 2, 3, 4))}},
        {"empty replacement", {put("old text"), replace(""), put("x")}},
        {"overlay across words", {replace("0123456789abcdefghijklmnopqrstuv"), put("abc"), put("0123456789ABCDEFGHIJ")}},
        {"reset, then details", {put("an older and longer text"), reset("Tick Unit \n"), put("Order 3\n")}},
    };
    for (const auto& c : cases) {
        Breadcrumb b;
        // Without ate, so replaced text is overwritten from its start rather than appended to.
        std::stringstream s(std::ios::in | std::ios::out);
        for (const auto& step : c.steps)
            step(b, s);
        EXPECT_EQ(b.str(), s.str()) << c.name;
    }

    Breadcrumb b;
    // endl adds only the line end; flush adds nothing.
    b << "line" << std::endl << std::flush;
    EXPECT_EQ(b.str(), "line\n");
}

TEST(Breadcrumb, StaysWithinItsBuffer)
{
    Breadcrumb b;
    const std::string big(Breadcrumb::kCapacity + 100, 'x');
    // Text longer than the capacity is cut to kCapacity characters.
    b.str(big);
    EXPECT_EQ(b.str().size(), Breadcrumb::kCapacity);
    b.str("ab");
    // "ab" puts the write position at 0; the y's fill the whole buffer and "more" is dropped, so
    // the last character stays 'y'.
    b << std::string(Breadcrumb::kCapacity, 'y') << "more";
    EXPECT_EQ(b.str().size(), Breadcrumb::kCapacity);
    EXPECT_EQ(b.str().back(), 'y');

    char small[4];
    // snapshot copies no more than the size given and returns how many it copied.
    EXPECT_EQ(b.snapshot(small, sizeof small), 4u);
    EXPECT_EQ(std::string(small, 4), "yyyy");
}

// A reader copying the text while another thread rewrites it (the crash
// report reading the network thread's breadcrumb) sees only characters that
// were written, never a fault.
TEST(Breadcrumb, ReadableWhileAnotherThreadWrites)
{
    Breadcrumb b;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            // Each round empties the text, then writes "do c<n> <i>\n" and up to 3999 'z's.
            b.str("");
            b << "do c" << i % 23 << " " << i << "\n" << std::string(size_t(i % 4000), 'z');
        }
    });
    // Static, so the capacity-sized buffer is not on the test's stack.
    static char copy[Breadcrumb::kCapacity];
    for (int i = 0; i < 20000; ++i) {
        const size_t n = b.snapshot(copy, sizeof copy);
        ASSERT_LE(n, Breadcrumb::kCapacity);
        // Allowed are exactly the characters the writer emits; a zero byte or any leftover from
        // elsewhere fails.
        for (size_t k = 0; k < n; ++k)
            ASSERT_TRUE(copy[k] == 'z' || copy[k] == ' ' || copy[k] == '\n' || copy[k] == 'd' ||
                        copy[k] == 'o' || copy[k] == 'c' || (copy[k] >= '0' && copy[k] <= '9'))
                << int(copy[k]);
    }
    // The writer checks stop on every round, so the join ends.
    stop = true;
    writer.join();
}
