#pragma once
// Turning an argument list into the one command-line string that a new process receives, so that
// the platform's splitting (CommandLineToArgvW and the C runtime) gives the arguments back.
#include <span>
#include <string>
#include <string_view>

namespace Ravenquill::Core {

// An argument with a space and no double quote is wrapped in double quotes; any other argument,
// the empty one included, is returned unchanged. An argument that already carries double quotes
// (such as --dir="C:\Program Files\X") supplies its own quoting.
std::wstring QuoteArgument(std::wstring_view value);

// The command line whose splitting by the platform (CommandLineToArgvW's rules, which the C runtime
// shares) gives back exactly these arguments, each as one, whatever it holds: double quotes in an
// argument are escaped (an argument's own quotes never end or start a quoted part), the backslashes
// before an escaped quote and before a closing quote are doubled, and an empty argument or one with
// a blank is wrapped in quotes. A folder such as C:\a" --uninstall --silent "b therefore stays one
// argument. Arguments are joined with one space.
std::wstring JoinArguments(std::span<const std::wstring> arguments);

}  // namespace Ravenquill::Core
