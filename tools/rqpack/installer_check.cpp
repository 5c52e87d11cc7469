/*
 * Checks a publisher's installer inputs before the build finishes. CheckInstallerInputs reads the
 * payload first, because the manifest check compares mainExecutable, iconPath and component
 * prefixes against the payload's file list. It then checks the manifest and the logo, each into a
 * list of its own, and joins the lists in the order manifest, payload, logo. Manifest findings are
 * first gathered as ValueFinding with a text place, sorted by that place, and then turned by At
 * into findings at "file:line:column".
 */
#include "installer_check.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/common/errors.h"
#include "core/common/read_stream.h"
#include "core/common/text.h"
#include "core/model/component_ownership.h"
#include "core/model/core_json.h"
#include "core/model/product_id.h"
#include "fs_path.h"
#include "logo_check.h"
#include "manifest_values_check.h"
#include "payload_folder.h"
#include "payload_kind.h"

namespace Ravenquill::Tools {
namespace {

using namespace Core;
namespace fs = std::filesystem;

std::wstring Quoted(std::wstring_view text) { return L"\"" + std::wstring(text) + L"\""; }

class Findings {
public:
    // Findings holds a reference to the caller's list, so that list must outlive it.
    explicit Findings(std::vector<CheckFinding>& list) : list_(list) {}

    void Error(std::wstring where, std::wstring message) {
        list_.push_back({true, std::move(where), std::move(message)});
    }
    void Warning(std::wstring where, std::wstring message) {
        list_.push_back({false, std::move(where), std::move(message)});
    }

private:
    std::vector<CheckFinding>& list_;
};

std::wstring At(const std::wstring& file, std::optional<CoreJson::TextPlace> place) {
    if (!place || place->Line == 0) return file;
    return file + L":" + std::to_wstring(place->Line) + L":" + std::to_wstring(place->Column);
}

// True when a payload file's name says the kind its content is; else says what is wrong.
bool HasPayloadName(const std::wstring& path, const FileKind& kind, Findings& findings) {
    // The ending is judged against the content DescribeFile found. A name ending in neither .zip
    // nor .rqpk is refused whatever its content, and a content known under the other ending is
    // refused with the ending to use.
    const bool namedZip = Text::EndsWithIgnoreCase(path, L".zip");
    const bool namedPackage = Text::EndsWithIgnoreCase(path, L".rqpk");
    if (!namedZip && !namedPackage) {
        findings.Error(
            path, L"the payload is " + kind.Text + L", but a payload is a folder, an .rqpk package or a .zip archive");
        return false;
    }
    if (namedPackage && kind.Content == ContentKind::ZipArchive) {
        findings.Error(path, L"the payload is a zip archive, not an RQPK2 package: give it a name ending in .zip");
        return false;
    }
    if (namedZip && kind.Content == ContentKind::Package) {
        findings.Error(path, L"the payload is an RQPK2 package, not a zip archive: give it a name ending in .rqpk");
        return false;
    }
    return true;
}

// The payload's file paths, or nothing when it cannot be read as a payload of its kind.
std::optional<std::vector<std::wstring>> CheckPayload(const std::wstring& path, Findings& findings) {
    std::error_code error;
    // With the error code, a failing status call does not throw: exists() is then false, and the
    // payload is told as missing.
    const fs::file_status status = fs::status(ToFsPath(path), error);
    if (!fs::exists(status)) {
        findings.Error(path, L"no such folder or file for the payload");
        return std::nullopt;
    }
    const bool isFolder = fs::is_directory(status);
    std::vector<std::wstring> files;
    std::vector<std::wstring> problems;
    std::vector<std::wstring> emptyFolders;
    // A payload that cannot be read is one finding about it, so the manifest's and the logo's
    // findings are still told.
    try {
        if (isFolder) {
            // Read as the packing reads it: every name a Linux folder holds is listed, and what
            // Windows cannot hold is told by name.
            PayloadFolder folder = ReadPayloadFolder(path);
            for (const FolderFile& file : folder.Files) files.push_back(file.PackagePath);
            problems = std::move(folder.Problems);
            emptyFolders = std::move(folder.EmptyFolders);
        } else {
            // The name is tested before OpenPayload, so a misnamed file is told as a naming error
            // rather than as whatever the reader would throw.
            if (!HasPayloadName(path, DescribeFile(path), findings)) return std::nullopt;
            const std::unique_ptr<PayloadSource> source = OpenPayload(path);
            for (const PayloadEntry& entry : source->Entries()) files.push_back(entry.RelativePath);
        }
    } catch (const fs::filesystem_error& e) {
        // A filesystem error's own path, in the product's form, goes before the system's message;
        // an error without a path gives the message alone.
        const std::wstring where = e.path1().empty() ? std::wstring() : FromFsPath(e.path1()) + L": ";
        findings.Error(path, where + Text::FromUtf8(e.code().message()));
        return std::nullopt;
    } catch (const std::exception& e) {
        findings.Error(path, MessageOf(e));
        return std::nullopt;
    }
    // These findings come after the try, so empty folders, problems and path refusals are told
    // only for a payload that was read in full.
    for (const std::wstring& folder : emptyFolders)
        findings.Warning(path, L"the empty folder " + Quoted(folder) +
                                   L" is left out: a package carries files only, so it is not installed");
    if (files.empty())
        findings.Error(path,
                       L"the payload has no files: the installer would refuse with \"В выбранных "
                       L"компонентах нет файлов для установки.\"");
    for (const std::wstring& problem : problems) findings.Error(path, problem);
    // PathRefusals is given the whole list at once, not one file at a time.
    for (const std::wstring& refusal : PathRefusals(files)) findings.Error(path, refusal);
    const auto uninstaller = std::find_if(files.begin(), files.end(), [](const std::wstring& file) {
        return Text::EqualsIgnoreCase(file, L"uninstall.exe");
    });
    if (uninstaller != files.end())
        findings.Warning(path, L"the payload's " + Quoted(*uninstaller) +
                                   L" would be replaced by the installer's own uninstaller (the payload's kept as "
                                   L"\"uninstall.exe.old\"): give it another name");
    return files;
}

// A path of the manifest as the payload writes it: '\' between the parts, no "." or empty parts.
std::wstring PayloadForm(std::wstring_view path) {
    // For example, "./bin//app.exe" becomes "bin\app.exe": '/' turns into '\', and empty and "."
    // parts drop out, while ".." stays as a part.
    std::wstring text(path);
    std::replace(text.begin(), text.end(), L'/', L'\\');
    std::wstring out;
    for (const std::wstring& part : Text::Split(text, L'\\')) {
        if (part.empty() || part == L".") continue;
        if (!out.empty()) out += L'\\';
        out += part;
    }
    return out;
}

void CheckAgainstPayload(const CoreJson::ManifestCheck& check, const std::vector<std::wstring>& files,
                         std::vector<ValueFinding>& findings) {
    // This is called only with a parsed manifest, because CheckManifestFile returns before this
    // when Manifest is empty.
    const InstallManifest& manifest = *check.Manifest;
    // A name counts as in the payload when its payload form equals some file path, ignoring letter
    // case.
    const auto inPayload = [&](std::wstring_view name) {
        const std::wstring wanted = PayloadForm(name);
        return std::any_of(files.begin(), files.end(),
                           [&](const std::wstring& f) { return Text::EqualsIgnoreCase(f, wanted); });
    };
    const std::pair<const wchar_t*, const std::optional<std::wstring>*> named[] = {
        {L"mainExecutable", &manifest.MainExecutable}, {L"iconPath", &manifest.IconPath}};
    for (const auto& [key, value] : named) {
        // A key that is absent, empty or blank is not checked against the payload.
        if (*value && !Text::IsNullOrWhiteSpace(**value) && !inPayload(**value))
            findings.push_back({true, check.PlaceOf(key),
                                Quoted(key) + L" names " + Quoted(**value) + L", which is not in the payload"});
    }

    // Each file belongs to the first component whose prefix it lies under, as the engine selects.
    const std::vector<ComponentDefinition>& components = manifest.Components;
    // owned counts the files each component gets; matched records whether a component's prefix
    // covers any file at all, even one that an earlier component took.
    std::vector<std::size_t> owned(components.size(), 0);
    std::vector<bool> matched(components.size(), false);
    for (const std::wstring& path : files) {
        const std::optional<std::size_t> owner = ComponentOwnership::OwnerOf(path, components);
        if (!owner) continue;
        ++owned[*owner];
        // The scan starts at the owner, because by the first-match rule no component before it
        // matched this file.
        for (std::size_t i = *owner; i < components.size(); ++i)
            if (ComponentOwnership::OwnsFiles(components[i]) &&
                ComponentOwnership::IsSameOrUnder(path, *components[i].PathPrefix))
                matched[i] = true;
    }
    for (std::size_t i = 0; i < components.size(); ++i) {
        // A file-owning component is reported only when no file fell to it, and matched chooses
        // the message. With prefixes "bin" and then "bin\tools", the file "bin\tools\x.exe" goes
        // to "bin", so the second component owns nothing yet has matched set.
        if (!ComponentOwnership::OwnsFiles(components[i]) || owned[i] > 0) continue;
        const std::wstring index = L"components[" + std::to_wstring(i) + L"]";
        // The finding points at the prefix where the text gives one, else at the component itself.
        std::optional<CoreJson::TextPlace> place = check.PlaceOf(index + L".pathPrefix");
        if (!place) place = check.PlaceOf(index);
        const std::wstring what =
            L"the component " + Quoted(components[i].Id) + L" with the prefix " + Quoted(*components[i].PathPrefix);
        findings.push_back({true, place,
                            what + (matched[i] ? L" owns no file: a component before it takes every file it matches"
                                               : L" matches no file in the payload")});
    }
}

void CheckManifestFile(const std::wstring& file, const std::optional<std::vector<std::wstring>>& payload,
                       Findings& findings) {
    std::vector<std::byte> bytes;
    try {
        const std::unique_ptr<ReadStream> stream = OpenFileForRead(file);
        // The length is checked against the reader's own CoreJson::MaxTextBytes before reading, so
        // an oversized file is never read into memory.
        if (stream->Length() > static_cast<std::int64_t>(CoreJson::MaxTextBytes)) {
            findings.Error(file, L"the manifest is larger than the installer reads (64 MiB)");
            return;
        }
        bytes = stream->ReadToEnd();
    } catch (const std::exception& e) {
        findings.Error(file, MessageOf(e));
        return;
    }
    const CoreJson::ManifestCheck check = CoreJson::CheckManifest(CoreJson::DecodeText(bytes));
    for (const CoreJson::ManifestProblem& problem : check.Errors)
        findings.Error(At(file, problem.Place), problem.Message);
    // Without a parsed manifest, only the reader's errors are told, because the value checks need
    // the manifest.
    if (!check.Manifest) return;
    std::vector<ValueFinding> valueFindings = CheckManifestValues(check);
    const std::wstring& id = check.Manifest->ProductId;
    // A blank productId is not reported by this check.
    if (!Text::IsNullOrWhiteSpace(id) && !ProductId::IsUsable(id))
        valueFindings.push_back(
            {true, check.PlaceOf(L"productId"),
             Quoted(L"productId") + L" " + Quoted(id) +
                 L" cannot name a file, which it does for the uninstall entry and the log: the "
                 L"installer refuses it (no \\ / : * ? \" < > |, control characters, \".\" or "
                 L"\"..\", nor a dot or blank at its end, no device name such as CON or nul.txt, and no longer than " +
                 std::to_wstring(ProductId::MaxLength) + L" characters)"});
    // payload is empty when none was given or it could not be read; nothing is then compared
    // against files.
    if (payload) CheckAgainstPayload(check, *payload, valueFindings);
    // The sort merges the value checks, the id finding and the payload findings into the text's
    // order. It is stable, so findings at one place keep the order they were added in.
    SortByPlace(valueFindings);
    for (const ValueFinding& finding : valueFindings) {
        if (finding.IsError)
            findings.Error(At(file, finding.Place), finding.Message);
        else
            findings.Warning(At(file, finding.Place), finding.Message);
    }
}

}  // namespace

std::wstring CheckFinding::ToString() const { return Where + (IsError ? L": error: " : L": warning: ") + Message; }

std::vector<CheckFinding> CheckInstallerInputs(const InstallerInputs& inputs) {
    std::vector<CheckFinding> manifestFindings, payloadFindings, logoFindings;
    Findings onPayload(payloadFindings);
    std::optional<std::vector<std::wstring>> files;
    // The payload is read first because the manifest check needs its files, even though its
    // findings are listed after the manifest's.
    if (inputs.Payload) files = CheckPayload(*inputs.Payload, onPayload);
    if (inputs.Manifest) {
        Findings onManifest(manifestFindings);
        CheckManifestFile(*inputs.Manifest, files, onManifest);
    }
    if (inputs.Logo) {
        for (std::wstring& problem : CheckLogo(*inputs.Logo))
            logoFindings.push_back({true, *inputs.Logo, std::move(problem)});
    }
    // The joined list keeps the order manifest, payload, logo, whatever order the checks ran in.
    std::vector<CheckFinding> all = std::move(manifestFindings);
    all.insert(all.end(), payloadFindings.begin(), payloadFindings.end());
    all.insert(all.end(), logoFindings.begin(), logoFindings.end());
    return all;
}

}  // namespace Ravenquill::Tools
