/*
 * Checks single file names and path levels against the system's naming rules, and repairs
 * arbitrary text into a usable name. The rules cover refused characters, a trailing dot or blank,
 * device names, length and well-formed UTF-16. FindNameFault is the one check: IsSingleName uses
 * it on a whole name, and FindPathFault and FindFolderPathFault run it on each level between
 * separators. ToSingleName instead repairs text through Tidy, so its result always passes.
 * FaultText gives the message for each fault, and NameKey gives a comparison key.
 */
#include "file_names.h"

#include <algorithm>
#include <array>

#include "core/common/text.h"

namespace Ravenquill::Core::FileNames {
namespace {

bool IsDotOrBlank(wchar_t c) noexcept { return c == L'.' || c == L' '; }

// For example, "notes. ." becomes "notes".
std::wstring_view WithoutTrailingDotsAndBlanks(std::wstring_view name) noexcept {
    while (!name.empty() && IsDotOrBlank(name.back())) name.remove_suffix(1);
    return name;
}

// The prefix that fits the limit, never ending between the halves of a surrogate pair.
std::wstring_view CutToLimit(std::wstring_view name) noexcept {
    if (name.size() <= MaxNameLength) return name;
    std::size_t keep = MaxNameLength;
    // Keeping a high surrogate as the last unit would cut its low half off, so the cut moves back
    // one unit.
    if (name[keep - 1] >= 0xD800 && name[keep - 1] <= 0xDBFF) --keep;
    return name.substr(0, keep);
}

std::wstring Tidy(std::wstring_view text) {
    // Refused characters are replaced before trimming.
    std::wstring name(Text::Trim(ReplaceRefused(text)));
    // A half of a surrogate pair alone names nothing that text can show.
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool high = name[i] >= 0xD800 && name[i] <= 0xDBFF;
        const bool low = name[i] >= 0xDC00 && name[i] <= 0xDFFF;
        // A high surrogate followed by a low one is a pair and both are kept by skipping the low;
        // any other surrogate becomes '_'.
        if (high && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF)
            ++i;
        else if (high || low)
            name[i] = L'_';
    }
    // The cut comes before stripping so that a dot or blank left at the new end is removed too.
    name = std::wstring(WithoutTrailingDotsAndBlanks(CutToLimit(name)));
    if (IsDeviceName(name)) {
        // "CON" becomes "CON_", "nul.txt" becomes "nul_.txt": the name keeps its extension.
        const std::size_t dot = name.find(L'.');
        name.insert(dot == std::wstring::npos ? name.size() : dot, 1, L'_');
        // The inserted '_' can push a name at the limit one unit over, so it is cut and stripped
        // again.
        name = std::wstring(WithoutTrailingDotsAndBlanks(CutToLimit(name)));
    }
    return name;
}

}  // namespace

bool IsRefused(wchar_t c) noexcept {
    // C0 controls, DEL and the C1 range, plus the nine characters below.
    const bool control = c <= 0x1F || (c >= 0x7F && c <= 0x9F);
    return control || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos;
}

std::wstring ReplaceRefused(std::wstring_view text) {
    std::wstring name(text);
    std::replace_if(name.begin(), name.end(), IsRefused, L'_');
    return name;
}

bool IsDeviceName(std::wstring_view name) noexcept {
    // The system reads the part before the first dot, blanks at its end ignored.
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    static constexpr std::array<std::wstring_view, 4> Plain = {L"CON", L"PRN", L"AUX", L"NUL"};
    for (const std::wstring_view device : Plain)
        if (Text::EqualsIgnoreCase(base, device)) return true;
    // Only a four-unit base can be COMn or LPTn.
    if (base.size() != 4) return false;
    if (!Text::EqualsIgnoreCase(base.substr(0, 3), L"COM") && !Text::EqualsIgnoreCase(base.substr(0, 3), L"LPT"))
        return false;
    // COM1-COM9 and LPT1-LPT9; the system takes the superscript digits one to three as well.
    const wchar_t digit = base[3];
    return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

std::optional<NameFault> FindNameFault(std::wstring_view name) noexcept {
    // The order sets which fault is reported when several apply: "CON." reports
    // TrailingDotOrBlank, not DeviceName. Testing for empty first keeps name.back() below valid.
    if (name.empty() || name == L"." || name == L"..") return NameFault::Empty;
    if (std::any_of(name.begin(), name.end(), IsRefused)) return NameFault::RefusedCharacter;
    if (IsDotOrBlank(name.back())) return NameFault::TrailingDotOrBlank;
    if (IsDeviceName(name)) return NameFault::DeviceName;
    if (name.size() > MaxNameLength) return NameFault::TooLong;
    if (!Text::IsWellFormedUtf16(name)) return NameFault::NotUnicode;
    return std::nullopt;
}

bool IsSingleName(std::wstring_view name) noexcept { return !FindNameFault(name); }

std::wstring ToSingleName(std::wstring_view text, std::wstring_view fallback) {
    std::wstring name = Tidy(text);
    // The fallback is used when the text tidies to nothing, and "_" when that fails too, so the
    // result is never empty.
    if (name.empty()) name = Tidy(fallback);
    if (name.empty()) name = L"_";
    return name;
}

std::optional<PathFault> FindPathFault(std::wstring_view relativePath) {
    for (std::size_t start = 0;;) {
        const std::size_t end = relativePath.find_first_of(L"\\/", start);
        // At the last level end is npos, and substr clamps the length to the rest of the path.
        const std::wstring_view level = relativePath.substr(start, end - start);
        // Empty levels from a leading, doubled or trailing separator, as in "a//b", and "." or
        // ".." are faults here.
        if (const std::optional<NameFault> fault = FindNameFault(level)) return PathFault{std::wstring(level), *fault};
        if (end == std::wstring_view::npos) return std::nullopt;
        start = end + 1;
    }
}

std::optional<PathFault> FindFolderPathFault(std::wstring_view path) {
    std::size_t start = 0;
    const bool letter =
        path.size() >= 2 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    // A drive prefix such as "C:" is skipped; the empty level left by the following separator then
    // passes the test below.
    if (letter && path[1] == L':') start = 2;
    for (;;) {
        const std::size_t end = path.find_first_of(L"\\/", start);
        const std::wstring_view level = path.substr(start, end - start);
        // Unlike FindPathFault, empty, "." and ".." levels are allowed.
        if (!level.empty() && level != L"." && level != L"..")
            if (const std::optional<NameFault> fault = FindNameFault(level))
                return PathFault{std::wstring(level), *fault};
        if (end == std::wstring_view::npos) return std::nullopt;
        start = end + 1;
    }
}

// Returns the user-facing message for each fault; the final empty return is only reached for a
// value outside the enumerators.
std::wstring_view FaultText(NameFault fault) noexcept {
    switch (fault) {
        case NameFault::Empty:
            return L"пустое имя или «.» и «..»";
        case NameFault::RefusedCharacter:
            return L"символ, недопустимый в именах файлов (\\ / : * ? \" < > | или управляющий символ)";
        case NameFault::TrailingDotOrBlank:
            return L"точка или пробел в конце имени, которые Windows отбрасывает";
        case NameFault::DeviceName:
            return L"имя устройства Windows (CON, PRN, AUX, NUL, COM1–COM9, LPT1–LPT9)";
        case NameFault::TooLong:
            return L"имя длиннее 255 символов";
        case NameFault::NotUnicode:
            return L"недопустимые символы Юникода";
    }
    return L"";
}

// Drops trailing dots and blanks and upper-cases the name, so "Readme.txt." and "README.TXT" give
// the same key.
std::wstring NameKey(std::wstring_view name) { return Text::ToUpper(WithoutTrailingDotsAndBlanks(name)); }

}  // namespace Ravenquill::Core::FileNames
