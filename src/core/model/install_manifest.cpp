/*
 * Finds the installer's manifest and derives texts from it. Load takes the embedded resource
 * first, else the side file beside the executable, and parses it with CoreJson. It keeps the
 * defaults for a blank text or one the reader rejects. Expand and ReplacePlaceholders fill folder
 * templates from the loaded fields. Every name built from the manifest goes through
 * FileNames::ToSingleName.
 */
#include "core/model/install_manifest.h"

#include "core/common/errors.h"
#include "core/common/file_system.h"
#include "core/common/host.h"
#include "core/common/path.h"
#include "core/common/read_stream.h"
#include "core/common/text.h"
#include "core/model/core_json.h"
#include "core/model/environment_expansion.h"
#include "core/model/file_names.h"
#include "core/model/install_layout.h"

namespace Ravenquill::Core {
namespace {

constexpr std::wstring_view EmbeddedManifestName = L"Ravenquill.Manifest.json";

// Replaces every occurrence of token, compared ignoring case; replacements are not rescanned.
std::wstring ReplaceIgnoreCase(std::wstring_view text, std::wstring_view token, std::wstring_view replacement) {
    // Walks the text once, so for the token "{ProductName}" and the replacement "App", the text
    // "{productname}\x" becomes "App\x".
    std::wstring out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.size() - i >= token.size() && Text::EqualsIgnoreCase(text.substr(i, token.size()), token)) {
            out.append(replacement);
            i += token.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

InstallManifest FromText(const std::wstring& text) {
    // A text the reader rejects also gives the defaults, so the installer never stops on a bad
    // manifest.
    if (Text::IsNullOrWhiteSpace(text)) return InstallManifest();
    return CoreJson::ReadManifest(text).value_or(InstallManifest());
}

}  // namespace

InstallManifest InstallManifest::Load() {
    // Once an embedded manifest exists, even an invalid one, the side file is never consulted.
    if (const std::optional<std::wstring> embedded = ReadEmbeddedText(EmbeddedManifestName)) return FromText(*embedded);

    // Only a file counts (a directory of that name does not); failures to read it reach the caller.
    const std::wstring directory = ExecutableDirectory();
    // With no known executable folder there is no side file to look for.
    if (directory.empty()) return InstallManifest();
    const std::wstring path = Path::Combine(directory, InstallLayout::SideManifestName);
    if (!FileSystem::FileExists(path)) return InstallManifest();
    const std::unique_ptr<ReadStream> stream = OpenFileForRead(path);
    // A file too large to be a manifest is not read into memory; it counts as invalid text.
    if (stream->Length() > static_cast<std::int64_t>(CoreJson::MaxTextBytes)) return InstallManifest();
    return FromText(CoreJson::DecodeText(stream->ReadToEnd()));
}

std::optional<std::wstring> InstallManifest::ReadEmbeddedText(std::wstring_view name) {
    const auto bytes = Host().FindEmbeddedResource(name);
    if (!bytes) return std::nullopt;
    return CoreJson::DecodeText(*bytes);
}

std::wstring InstallManifest::Expand(std::wstring_view templateText) const {
    // Environment expansion runs last, so it sees the replaced values as well.
    return Detail::ExpandEnvironmentVariables(ReplacePlaceholders(templateText));
}

std::wstring InstallManifest::ReplacePlaceholders(std::wstring_view templateText) const {
    std::wstring text(templateText);
    for (const TemplatePlaceholder& placeholder : TemplatePlaceholders) {
        // A member pointer, so one table serves every placeholder.
        const std::wstring& value = this->*placeholder.Value;
        // Later placeholders also scan the values put in by earlier ones, so a product name
        // holding "{Version}" gets the version as well.
        text = ReplaceIgnoreCase(text, placeholder.Token, placeholder.AsFileName ? FileNameOf(value) : value);
    }
    return text;
}

std::wstring InstallManifest::SanitizeFileName(std::wstring_view name, std::wstring_view fallback) {
    return FileNames::ToSingleName(name, fallback);
}

std::wstring InstallManifest::FileNameOf(std::wstring_view text) const { return SanitizeFileName(text, ProductId); }

std::optional<std::wstring> InstallManifest::FirstNonEmpty(std::initializer_list<std::optional<std::wstring>> texts) {
    for (const auto& text : texts) {
        // The text is returned as it was, untrimmed.
        if (text && !Text::IsNullOrWhiteSpace(*text)) return text;
    }
    return std::nullopt;
}

std::wstring InstallManifest::EffectiveAccent() const {
    // Accent wins over AccentStart; "#4C8DFF" is used only when both are blank.
    return FirstNonEmpty({Accent, AccentStart}).value_or(L"#4C8DFF");
}

std::wstring InstallManifest::EffectiveStartMenuFolder() const {
    // A blank folder falls back to the product name, and a name that sanitizes to nothing, such as
    // "..", becomes the product id.
    if (StartMenuFolder && !Text::IsNullOrWhiteSpace(*StartMenuFolder)) return FileNameOf(*StartMenuFolder);
    return FileNameOf(ProductName);
}

}  // namespace Ravenquill::Core
