/*
 * Pure helpers over path and name text, comparing case-insensitively through Text and touching no
 * disk. RelativeInside builds on IsInside, and IsSafeRelativePath splits its input at separators
 * and checks each step. RemovalOrder is a stable sort by text length, FormatSeconds splits rounded
 * tenths into whole and fraction, and AsideName cuts a name to fit a suffix.
 */
#include "install_rules.h"

#include <algorithm>
#include <cmath>

#include "core/common/number_format.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "core/model/file_names.h"

namespace Ravenquill::Core::InstallRules {

bool IsInside(std::wstring_view fullPath, std::wstring_view directory) noexcept {
    const std::wstring_view base = Path::WithoutEndingSeparators(directory);
    // The path needs the base, a separator and at least one more unit: for directory "C:\App",
    // both "C:\App" and "C:\App\" give false.
    if (base.empty() || fullPath.size() <= base.size() + 1) return false;
    // The separator is checked at the base's length first: "C:\Apple" fails at 'l'.
    return Path::IsSeparator(fullPath[base.size()]) && Text::StartsWithIgnoreCase(fullPath, base);
}

std::optional<std::wstring> RelativeInside(std::wstring_view fullPath, std::wstring_view directory) {
    if (!IsInside(fullPath, directory)) return std::nullopt;
    std::wstring rest(
        Path::WithoutEndingSeparators(fullPath.substr(Path::WithoutEndingSeparators(directory).size() + 1)));
    std::replace(rest.begin(), rest.end(), L'/', L'\\');
    // A path with nothing but separators after the directory, such as "C:\App\\", strips down to
    // nothing.
    if (rest.empty()) return std::nullopt;
    return rest;
}

bool IsSafeRelativePath(std::wstring_view relative) noexcept {
    if (Text::IsNullOrWhiteSpace(relative) || Path::IsPathRooted(relative)) return false;
    if (relative.find(L':') != std::wstring_view::npos) return false;
    std::size_t start = 0;
    // The `<=` also checks the step after the last separator, so "a\" yields an empty step and is
    // refused.
    while (start <= relative.size()) {
        std::size_t end = start;
        while (end < relative.size() && !Path::IsSeparator(relative[end])) ++end;
        const std::wstring_view step = relative.substr(start, end - start);
        if (step.empty() || step == L"." || step == L"..") return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::wstring> RemovalOrder(std::vector<std::wstring> directories) {
    std::stable_sort(directories.begin(), directories.end(),
                     [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
    return directories;
}

std::wstring FormatSeconds(double seconds) {
    // For 1.26, tenths is 13, giving whole 1 and fraction 3. For -0.04, tenths rounds to negative
    // zero, which is not below zero, so no sign is written.
    const double tenths = std::round(seconds * 10.0);
    const auto whole = static_cast<long long>(std::trunc(std::abs(tenths) / 10.0));
    const auto fraction = static_cast<long long>(std::abs(tenths)) % 10;
    const NumberFormat& format = CurrentNumberFormat();
    std::wstring text = tenths < 0 ? format.NegativeSign : std::wstring();
    return text + Text::Decimal(whole) + format.DecimalSeparator + Text::Decimal(fraction);
}

std::wstring AsideName(std::wstring_view name, std::wstring_view suffix) {
    // The inner min keeps the subtraction from wrapping when the suffix is longer than
    // MaxNameLength; keep is then 0.
    std::size_t keep = std::min(name.size(), MaxNameLength - std::min(suffix.size(), MaxNameLength));
    // A high surrogate left alone at the end would make a name no strict reader takes back.
    if (keep > 0 && keep < name.size() && name[keep - 1] >= 0xD800 && name[keep - 1] <= 0xDBFF) --keep;
    return std::wstring(name.substr(0, keep)) + std::wstring(suffix);
}

}  // namespace Ravenquill::Core::InstallRules
