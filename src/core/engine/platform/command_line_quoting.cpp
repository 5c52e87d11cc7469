#include "core/engine/platform/command_line_quoting.h"

namespace Ravenquill::Core {
namespace {

// The platform's splitting ends an argument at a space or a tab outside quotes; the others are
// wrapped too, as some programs split at them.
bool NeedsQuotes(std::wstring_view value) {
    return value.empty() || value.find_first_of(L" \t\n\v") != std::wstring_view::npos;
}

// One argument as the platform's splitting reads it back: a run of backslashes is literal unless a
// double quote follows it, so the run before an escaped quote, and the run before the closing quote
// that wraps the argument, is doubled; every double quote of the argument is escaped.
void AppendQuoted(std::wstring& line, std::wstring_view value) {
    const bool wrapped = NeedsQuotes(value);
    if (wrapped) line.push_back(L'"');
    std::size_t backslashes = 0;
    for (const wchar_t c : value) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line.push_back(c);
    }
    line.append(wrapped ? backslashes * 2 : backslashes, L'\\');
    if (wrapped) line.push_back(L'"');
}

bool WrapsInQuotes(std::wstring_view value) {
    return value.find(L' ') != std::wstring_view::npos && value.find(L'"') == std::wstring_view::npos;
}

}  // namespace

std::wstring QuoteArgument(std::wstring_view value) {
    if (!WrapsInQuotes(value)) return std::wstring(value);
    std::wstring quoted;
    quoted.reserve(value.size() + 2);
    quoted.push_back(L'"');
    quoted.append(value);
    quoted.push_back(L'"');
    return quoted;
}

std::wstring JoinArguments(std::span<const std::wstring> arguments) {
    std::wstring line;
    for (const std::wstring& argument : arguments) {
        if (&argument != arguments.data()) line.push_back(L' ');
        AppendQuoted(line, argument);
    }
    return line;
}

}  // namespace Ravenquill::Core
