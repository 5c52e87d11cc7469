#include "install_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/common/async.h"
#include "core/common/number_format.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "core/model/component_ownership.h"
#include "core/model/file_names.h"
#include "core/model/install_layout.h"
#include "core/model/product_id.h"
#include "install_rules.h"
#include "install_run.h"

namespace Ravenquill::Core {

std::wstring InstallEngine::FormatSize(std::int64_t bytes) {
    const NumberFormat& format = CurrentNumberFormat();
    if (bytes < 1024) return FormatDecimals(static_cast<double>(bytes), 0, format) + L" Б";
    constexpr std::int64_t Kib = 1024;
    constexpr std::int64_t Mib = Kib * 1024;
    constexpr std::int64_t Gib = Mib * 1024;
    double quotient = 0;
    const wchar_t* unit = L"";
    if (bytes < Mib) {
        quotient = static_cast<double>(bytes) / Kib, unit = L" КБ";
    } else if (bytes < Gib) {
        quotient = static_cast<double>(bytes) / Mib, unit = L" МБ";
    } else {
        quotient = static_cast<double>(bytes) / Gib, unit = L" ГБ";
    }
    // printf rounds ties to even on the binary value; sizes round half away from zero.
    const double rounded = std::round(quotient * 100.0) / 100.0;
    return FormatDecimals(rounded, 2, format) + unit;
}

std::vector<const PayloadEntry*> InstallEngine::SelectEntries(const PayloadSource& source,
                                                              const InstallManifest& manifest,
                                                              const std::vector<std::wstring>& selectedIds) {
    const std::vector<ComponentDefinition>& components = manifest.Components;
    std::vector<const PayloadEntry*> selected;
    for (const PayloadEntry& entry : source.Entries()) {
        const std::optional<std::size_t> owner = ComponentOwnership::OwnerOf(entry.RelativePath, components);
        const bool included =
            !owner || components[*owner].Required ||
            std::find(selectedIds.begin(), selectedIds.end(), components[*owner].Id) != selectedIds.end();
        if (included) selected.push_back(&entry);
    }
    return selected;
}

void InstallEngine::ThrowIfProductIdUnusable(const InstallManifest& manifest) {
    const std::wstring& id = manifest.ProductId;
    if (Text::IsNullOrWhiteSpace(id)) throw InstallFailedException(L"В манифесте не задан идентификатор продукта.");
    // The id names the product's key under "Uninstall" (a '\\' would reach into another key) and the
    // silent run's log file in the temporary folder (a '/' or a ".." step would put it elsewhere, and
    // a name too long for either is refused by the system only when the run is half done). The id
    // is quoted with its control characters escaped, so that the message stays one line in the log.
    if (!ProductId::IsUsable(id))
        throw InstallFailedException(
            L"Идентификатор продукта «" + Text::EscapeControls(id) +
            L"» не может служить именем файла: в нём недопустимы символы "
            L"\\ / : * ? \" < > | и управляющие символы, он не может быть «.» или «..», "
            L"именем устройства (CON, NUL, COM1 и т. п.), оканчиваться точкой или пробелом и быть длиннее " +
            Text::Decimal(ProductId::MaxLength) + L" знаков.");
}

std::optional<std::wstring> InstallEngine::InstallDirRefusal(const std::wstring& installDir) {
    const std::optional<FileNames::PathFault> fault = FileNames::FindFolderPathFault(installDir);
    if (!fault) return std::nullopt;
    return L"Каталог установки «" + Text::EscapeControls(installDir) + L"» не может быть создан в Windows: «" +
           Text::EscapeControls(fault->Level) + L"» — " + std::wstring(FileNames::FaultText(fault->Fault)) +
           L". Выберите другой каталог.";
}

void InstallEngine::ThrowIfInstallDirUnusable(const std::wstring& installDir) {
    if (std::optional<std::wstring> refusal = InstallDirRefusal(installDir))
        throw InstallFailedException(std::move(*refusal));
}

bool InstallEngine::IsLockViolation(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const IOException& e) {
        // The code as the low word of its HRESULT form.
        const std::uint32_t code = e.ErrorCode() & 0xFFFF;
        return code == SharingViolationCode || code == LockViolationCode;
    } catch (const UnauthorizedAccessException&) {
        return true;
    } catch (...) {
        return false;
    }
}

std::wstring InstallEngine::DescribeLockedFile(std::wstring_view path, const std::exception_ptr& failure) {
    return L"Файл «" + std::wstring(Path::GetFileName(path)) + L"» занят другим приложением. " + MessageOf(failure);
}

InstallEngine::InstallEngine() : InstallEngine(InstallSystem::ThisMachine()) {}

InstallEngine::InstallEngine(std::shared_ptr<InstallSystem> system) : system_(std::move(system)) {}

std::future<InstallRecord> InstallEngine::InstallAsync(InstallOptions options, CancellationToken token) {
    return RunAsync([this, options = std::move(options), token = std::move(token)] { return Install(options, token); });
}

InstallRecord InstallEngine::Install(const InstallOptions& options, CancellationToken token) {
    if (!options.Manifest) throw ArgumentException(L"Не задан манифест установки.");
    return InstallRun(*this, *system_, options, std::move(token)).Execute();
}

namespace {

// A manifest's path inside the folder, written with either separator, with the system's own: the
// uninstall entry's icon and the links show the path as it is ("bin/app.exe" would stay so).
std::wstring InsideInstallDir(const std::wstring& installDir, std::wstring_view relative) {
    std::wstring native(relative);
    std::replace_if(native.begin(), native.end(), Path::IsSeparator, Path::Separator);
    return Path::Combine(installDir, native);
}

}  // namespace

std::optional<std::wstring> InstallEngine::ResolveMainExecutable(const InstallManifest& manifest,
                                                                 const std::wstring& installDir,
                                                                 InstallSystem& system) {
    if (manifest.MainExecutable && !Text::IsNullOrWhiteSpace(*manifest.MainExecutable))
        return InsideInstallDir(installDir, *manifest.MainExecutable);
    if (!system.DirectoryExists(installDir)) return std::nullopt;
    for (const std::wstring& name : system.ListFiles(installDir, L"*.exe")) {
        // The pattern also matches longer extensions such as ".exe1" through short names.
        if (!Text::EndsWithIgnoreCase(name, L".exe")) continue;
        if (!Text::EqualsIgnoreCase(name, InstallLayout::UninstallerName)) return Path::Combine(installDir, name);
    }
    return std::nullopt;
}

std::optional<std::wstring> InstallEngine::ResolveIcon(const InstallManifest& manifest, const std::wstring& installDir,
                                                       InstallSystem& system) {
    if (manifest.IconPath && !Text::IsNullOrWhiteSpace(*manifest.IconPath)) {
        const std::wstring icon = InsideInstallDir(installDir, *manifest.IconPath);
        if (system.FileExists(icon)) return icon;
    }
    return ResolveMainExecutable(manifest, installDir, system);
}

}  // namespace Ravenquill::Core
