#include "core/engine/platform/command_line_quoting.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/engine/support/argument_lists.h"

namespace Ravenquill::Core {
namespace {

TEST(CommandLineQuotingTest, QuoteWrapsOnlyArgumentsWithASpaceAndNoQuote) {
    const struct {
        std::wstring value;
        std::wstring expected;
    } cases[] = {
        {L"--per-machine", L"--per-machine"},
        {L"C:\\Program Files\\X", L"\"C:\\Program Files\\X\""},
        {L"--dir=\"C:\\Program Files\\X\"", L"--dir=\"C:\\Program Files\\X\""},
        {L"", L""},
        {L"a\"b c", L"a\"b c"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteArgument(c.value), c.expected) << c.value;
}

// The arguments after the program's name as CommandLineToArgvW reads them: blanks outside quotes
// end an argument; 2n backslashes and a quote are n backslashes and a quote that opens or closes a
// quoted part, 2n+1 and a quote are n backslashes and a literal quote; backslashes before anything
// else are literal; in a quoted part, a quote followed by another is a literal quote that ends the
// part.
std::vector<std::wstring> SplitAsTheSystemDoes(std::wstring_view line) {
    std::vector<std::wstring> arguments;
    std::size_t i = 0;
    const auto blank = [&](std::size_t at) { return line[at] == L' ' || line[at] == L'\t'; };
    for (;;) {
        while (i < line.size() && blank(i)) ++i;
        if (i == line.size()) return arguments;
        std::wstring argument;
        bool quoted = false;
        while (i < line.size() && (quoted || !blank(i))) {
            if (line[i] == L'\\') {
                std::size_t run = 0;
                for (; i < line.size() && line[i] == L'\\'; ++i) ++run;
                if (i < line.size() && line[i] == L'"') {
                    argument.append(run / 2, L'\\');
                    if (run % 2 == 1) {
                        argument.push_back(L'"');
                        ++i;
                    }
                } else {
                    argument.append(run, L'\\');
                }
            } else if (line[i] == L'"') {
                ++i;
                if (quoted && i < line.size() && line[i] == L'"') {
                    argument.push_back(L'"');
                    ++i;
                    quoted = false;
                } else {
                    quoted = !quoted;
                }
            } else {
                argument.push_back(line[i++]);
            }
        }
        arguments.push_back(std::move(argument));
    }
}

TEST(CommandLineQuotingTest, EachArgumentComesBackWholeFromTheSystemsSplitting) {
    for (const std::vector<std::wstring>& arguments : Testing::ArgumentLists()) {
        const std::wstring line = JoinArguments(arguments);
        EXPECT_EQ(SplitAsTheSystemDoes(line), arguments) << line;
    }
}

TEST(CommandLineQuotingTest, JoinEscapesQuotesAndTheBackslashesBeforeThem) {
    const struct {
        std::vector<std::wstring> arguments;
        std::wstring expected;
    } cases[] = {
        {{}, L""},
        {{L"--elevated", L"--per-user"}, L"--elevated --per-user"},
        // The folder's quote is escaped inside the wrapped argument: no quoted part ends there.
        {{L"--dir=C:\\a\" --uninstall --silent \"b"}, L"\"--dir=C:\\a\\\" --uninstall --silent \\\"b\""},
        // A drive root: the backslash before the escaped quote is doubled, the quote kept as text.
        {{L"--dir=\"D:\\\"", L"--per-user"}, L"--dir=\\\"D:\\\\\\\" --per-user"},
        {{L"--dir=\"C:\\Program Files\\X\""}, L"\"--dir=\\\"C:\\Program Files\\X\\\"\""},
        {{L"--dir=\"\"", L"--per-user"}, L"--dir=\\\"\\\" --per-user"},
        // Wrapped: its trailing run precedes the added closing quote.
        {{L"C:\\Program Files\\", L"x"}, L"\"C:\\Program Files\\\\\" x"},
        // Backslashes that no quote follows stay single, also at the end of a bare argument.
        {{L"D:\\", L"\\\\server\\share"}, L"D:\\ \\\\server\\share"},
        {{L"a\\\\\"b"}, L"a\\\\\\\\\\\"b"},
        // An empty argument and one with a tab would vanish or split without quotes.
        {{L"--a", L"", L"--b"}, L"--a \"\" --b"},
        {{L"x\ty"}, L"\"x\ty\""},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinArguments(c.arguments), c.expected) << c.expected;
}

}  // namespace
}  // namespace Ravenquill::Core
