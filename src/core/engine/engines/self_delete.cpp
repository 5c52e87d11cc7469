#include "self_delete.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <limits>

#include "core/common/errors.h"
#include "core/common/path.h"
#include "core/common/retry.h"
#include "core/common/text.h"
#include "core/common/undo_on_failure.h"
#include "core/model/install_layout.h"
#include "uninstall_rules.h"

namespace Ravenquill::Core::SelfDelete {
namespace {

constexpr wchar_t ProcessVariable[] = L"RQ_CLEANUP_PROCESS";
constexpr wchar_t FolderVariable[] = L"RQ_CLEANUP_FOLDER";
constexpr wchar_t FileVariable[] = L"RQ_CLEANUP_FILE";
constexpr wchar_t ProductVariable[] = L"RQ_CLEANUP_PRODUCT";
constexpr wchar_t ScopeVariable[] = L"RQ_CLEANUP_SCOPE";
constexpr wchar_t ParentsVariable[] = L"RQ_CLEANUP_PARENTS";

// Every variable of the helper's is named so: the helper reads these names only.
constexpr std::wstring_view VariablePrefix = L"RQ_CLEANUP_";

constexpr wchar_t ParentSeparator = L'|';
constexpr wchar_t NumberSeparator = L':';

std::wstring Numbers(std::initializer_list<std::uint64_t> numbers) {
    std::wstring text;
    for (const std::uint64_t number : numbers) {
        if (!text.empty()) text += NumberSeparator;
        text += Text::Decimal(number);
    }
    return text;
}

// Decimal digits only, within the maximum.
std::optional<std::uint64_t> ParseNumber(std::wstring_view text, std::uint64_t maximum) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - L'0');
        if (value > (maximum - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Exactly as many numbers as maxima, each within its own.
std::optional<std::vector<std::uint64_t>> ParseNumbers(std::wstring_view text,
                                                       std::initializer_list<std::uint64_t> maxima) {
    std::vector<std::uint64_t> numbers;
    for (const std::uint64_t maximum : maxima) {
        if (!numbers.empty()) {
            if (text.empty() || text.front() != NumberSeparator) return std::nullopt;
            text.remove_prefix(1);
        }
        const std::wstring_view part = text.substr(0, text.find(NumberSeparator));
        const std::optional<std::uint64_t> number = ParseNumber(part, maximum);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
        text.remove_prefix(part.size());
    }
    if (!text.empty()) return std::nullopt;
    return numbers;
}

constexpr std::uint64_t Max32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t Max64 = std::numeric_limits<std::uint64_t>::max();

}  // namespace

std::vector<std::pair<std::wstring, std::wstring>> Request::ToEnvironment() const {
    std::vector<std::pair<std::wstring, std::wstring>> variables{
        {ProcessVariable, Numbers({ProcessId, ProcessCreated})},
        {FolderVariable, Folder},
        {ProductVariable, ProductId},
        {ScopeVariable, PerMachine ? L"machine" : L"user"},
    };
    if (Uninstaller)
        variables.emplace_back(
            FileVariable, Numbers({Uninstaller->Volume, Uninstaller->Index, Uninstaller->Written, Uninstaller->Size}));
    std::wstring parents;
    for (const std::wstring& parent : Parents) {
        if (parent.empty() || parent.find(ParentSeparator) != std::wstring::npos) continue;
        if (!parents.empty()) parents += ParentSeparator;
        parents += parent;
    }
    if (!parents.empty()) variables.emplace_back(ParentsVariable, parents);
    return variables;
}

std::optional<Request> Request::FromEnvironment(
    const std::function<std::optional<std::wstring>(const std::wstring& name)>& variable) {
    const std::optional<std::wstring> process = variable(ProcessVariable);
    const std::optional<std::wstring> folder = variable(FolderVariable);
    const std::optional<std::wstring> product = variable(ProductVariable);
    const std::optional<std::wstring> scope = variable(ScopeVariable);
    if (!process || !folder || !product || !scope) return std::nullopt;

    Request request;
    const auto processNumbers = ParseNumbers(*process, {Max32, Max64});
    if (!processNumbers) return std::nullopt;
    request.ProcessId = static_cast<std::uint32_t>((*processNumbers)[0]);
    request.ProcessCreated = (*processNumbers)[1];
    // Every step joins names to the folder: a relative one would name a folder under whatever the
    // helper's working folder is.
    if (!Path::IsFullyQualified(*folder)) return std::nullopt;
    request.Folder = *folder;
    request.ProductId = *product;
    if (*scope == L"machine")
        request.PerMachine = true;
    else if (*scope != L"user")
        return std::nullopt;
    if (const std::optional<std::wstring> file = variable(FileVariable)) {
        const auto numbers = ParseNumbers(*file, {Max32, Max64, Max64, Max64});
        if (!numbers) return std::nullopt;
        request.Uninstaller = FileSystem::FileIdentity{static_cast<std::uint32_t>((*numbers)[0]), (*numbers)[1],
                                                       (*numbers)[2], (*numbers)[3]};
    }
    if (const std::optional<std::wstring> parents = variable(ParentsVariable)) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = parents->find(ParentSeparator, start);
            const std::wstring parent = parents->substr(start, end - start);
            if (!Path::IsFullyQualified(parent)) return std::nullopt;
            request.Parents.push_back(parent);
            if (end == std::wstring::npos) break;
            start = end + 1;
        }
    }
    return request;
}

std::wstring Request::EnvironmentBlock(std::wstring_view inherited) const {
    std::wstring block;
    while (!inherited.empty() && inherited.front() != L'\0') {
        const std::wstring_view entry = inherited.substr(0, inherited.find(L'\0'));
        inherited.remove_prefix(std::min(inherited.size(), entry.size() + 1));
        // The per-drive folders ("=C:=C:\...") begin with '='; names are compared as the system
        // does, without letter case.
        const std::wstring_view name = entry.substr(0, entry.find(L'=', 1));
        if (Text::StartsWithIgnoreCase(name, VariablePrefix)) continue;
        block.append(entry);
        block.push_back(L'\0');
    }
    for (const auto& [name, value] : ToEnvironment()) {
        block.append(name).append(L"=").append(value);
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

void StartHelper(const Request& request, Launcher& launcher) {
    const bool elevated = launcher.Elevated();
    const std::wstring parent(
        Path::TrimEndingSeparators(elevated ? launcher.SystemTemporaryFolder() : launcher.UserTemporaryFolder()));
    // The name holds only letters, digits and '-': the command processor's text that names it has
    // nothing to expand.
    std::wstring stem;
    std::wstring folder;
    // A name that something has already (made beforehand by someone who guessed it) is never
    // used: another is drawn at once, sixteen in all.
    const bool made = TryRepeatedly(
        EvenPauses<15>(std::chrono::milliseconds(0)),
        [&] {
            stem = std::wstring(HelperFilePrefix) + Text::Hexadecimal(request.ProcessId) + L"-" +
                   Text::Hexadecimal(launcher.UnguessableNumber());
            folder = Path::Combine(parent, stem);
            return launcher.MakeFolder(folder, elevated ? FolderAccess::AdministratorsOnly : FolderAccess::Inherited);
        },
        [] { return true; });
    if (!made) throw IOException(L"Не удалось создать папку для удаления программы в «" + parent + L"».");
    const std::wstring file = stem + L".exe";
    const std::wstring copy = Path::Combine(folder, file);
    const UndoOnFailure removeCopy([&]() noexcept { launcher.Remove(copy, folder); });
    launcher.MakeHeldCopy(copy);
    // The command processor works in the folder above, so that neither it nor the helper keeps
    // the copy's folder as its working folder: it waits for the helper (a command of "/c" is
    // waited for, a windowed program too), then deletes the copy and its folder.
    const std::wstring relative = L".\\" + stem + L"\\" + file;
    const std::wstring arguments =
        L"/d /c " + relative + L" " + std::wstring(HelperSwitch) + L" & del /f /q " + relative + L" & rd " + stem;
    launcher.StartCommandProcessor(arguments, parent, request.EnvironmentBlock(launcher.InheritedEnvironment()));
}

Outcome CleanUp(const Request& request, CleanUpSystem& machine) {
    if (!machine.WaitForProcessEnd(request.ProcessId, request.ProcessCreated, UninstallerWait))
        return Outcome::UninstallerStillRunning;
    // An installation of the product that starts now waits for the clean-up, and one that ran
    // meanwhile has finished: what it made is in place and its record written.
    if (!machine.LockProduct(request.ProductId, request.PerMachine, ProductWait)) return Outcome::ProductBusy;
    if (request.Uninstaller) {
        // A record beside it is a newer installation's, whose uninstaller this is now, even when it
        // is the very file that ran (installed again from the removal's own window).
        if (!machine.RecordExists(request.Folder))
            machine.DeleteIfSameFile(Path::Combine(request.Folder, InstallLayout::UninstallerName),
                                     *request.Uninstaller);
        // A newer installation renamed the file that ran to keep it aside: it is nobody's now.
        machine.DeleteIfSameFile(Path::Combine(request.Folder, InstallLayout::OldUninstallerName),
                                 *request.Uninstaller);
    }
    // Each goes only when empty; a folder that stays keeps the ones above it too.
    machine.RemoveEmptyFolder(request.Folder);
    for (const std::wstring& parent : request.Parents) machine.RemoveEmptyFolder(parent);
    return Outcome::Done;
}

}  // namespace Ravenquill::Core::SelfDelete
