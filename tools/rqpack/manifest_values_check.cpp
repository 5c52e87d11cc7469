/*
 * Checks the values of a parsed installer manifest that the strict reader accepts but that the
 * installer would use wrongly or not at all. ValueChecks holds the check result and its manifest
 * and runs each check in turn. Each check adds an error or a warning placed at its key's position
 * in the text, and Run sorts them by that place. Free helpers find "{Name}" placeholders and
 * "%NAME%" references, test whether a template starts as a full path, and match file endings.
 * SortByPlace is also used by the caller to merge its own findings into the same order.
 */
#include "manifest_values_check.h"

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <string_view>

#include "core/common/text.h"
#include "core/model/file_names.h"
#include "core/model/install_manifest.h"
#include "core/model/json_check_text.h"
#include "ui/theme.h"

namespace Ravenquill::Tools {
namespace {

using namespace Core;
using CoreJson::TextPlace;

std::wstring Quoted(std::wstring_view text) { return L"\"" + std::wstring(text) + L"\""; }

// Only ASCII letters pass here, unlike iswalnum below, so a placeholder must begin with a to z or
// A to Z.
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// The "{Name}" tokens of a text: a brace, a letter, then letters, digits, '_' or blanks, a brace.
// A folder's own name in braces with other characters (a GUID) is no placeholder.
std::vector<std::wstring> PlaceholdersIn(std::wstring_view text) {
    std::vector<std::wstring> found;
    // Each '{' is tried in turn. "a{b{Name}" gives only "{Name}", because the scan from the first
    // brace stops at the second '{', which is no '}'.
    for (std::size_t open = text.find(L'{'); open != std::wstring_view::npos; open = text.find(L'{', open + 1)) {
        std::size_t end = open + 1;
        // A brace at the end, or one followed by a digit or a blank, is skipped, so "{1}" is no
        // placeholder.
        if (end >= text.size() || !IsAsciiLetter(text[end])) continue;
        while (end < text.size() && (std::iswalnum(text[end]) || text[end] == L'_' || text[end] == L' ')) ++end;
        // A token that ends at anything but '}', such as a '-' inside a GUID, is dropped.
        if (end < text.size() && text[end] == L'}') found.emplace_back(text.substr(open, end - open + 1));
    }
    return found;
}

// The "%NAME%" references of a text: a name without blanks or separators between two percent signs.
std::vector<std::wstring> VariablesIn(std::wstring_view text) {
    std::vector<std::wstring> found;
    // Signs are paired from left to right. After a good name the scan moves past the closing sign;
    // after a bad name the closing sign becomes the next opening. In "50% of %TEMP%", "% of %" is
    // refused for its blanks and "%TEMP%" is still found.
    for (std::size_t open = text.find(L'%'); open != std::wstring_view::npos;) {
        const std::size_t close = text.find(L'%', open + 1);
        // A '%' with no closing sign ends the scan.
        if (close == std::wstring_view::npos) break;
        const std::wstring_view name = text.substr(open + 1, close - open - 1);
        // "%%" has an empty name, so it is not a reference.
        if (!name.empty() && name.find_first_of(L" \\/") == std::wstring_view::npos) {
            found.emplace_back(text.substr(open, close - open + 1));
            open = text.find(L'%', close + 1);
        } else {
            open = close;
        }
    }
    return found;
}

// Tokens compare ignoring letter case, so one that differs from a known token only in case counts
// as known.
bool IsKnownPlaceholder(std::wstring_view token) {
    return std::any_of(std::begin(TemplatePlaceholders), std::end(TemplatePlaceholders),
                       [&](const TemplatePlaceholder& p) { return Text::EqualsIgnoreCase(p.Token, token); });
}

// The known tokens in table order, joined by ", ", for messages.
std::wstring KnownPlaceholders() {
    std::wstring list;
    for (const TemplatePlaceholder& p : TemplatePlaceholders)
        list += (list.empty() ? L"" : L", ") + std::wstring(p.Token);
    return list;
}

// After the placeholders: a variable (the user's machine expands it), a drive's root or a network
// share. Anything else the installer would take from the folder it is started in.
bool StartsAsFullPath(std::wstring_view path) {
    // A leading '%' counts only with a closing '%' later on; the variable's name itself is not
    // checked.
    if (path.size() >= 2 && path[0] == L'%' && path.find(L'%', 1) != std::wstring_view::npos) return true;
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    // "C:\x" and "c:/x" pass, but "C:x" does not: a drive without a separator is relative to that
    // drive's current folder.
    if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' && separator(path[2])) return true;
    // Two leading separators mark a network share, as in \\server\share.
    return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

bool EndsWithAnyOf(std::wstring_view text, std::initializer_list<std::wstring_view> endings) {
    // Trailing blanks are ignored and letter case does not count, so "App.EXE " still ends in
    // .exe.
    const std::wstring_view trimmed = Text::TrimEnd(text);
    return std::any_of(endings.begin(), endings.end(),
                       [&](std::wstring_view ending) { return Text::EndsWithIgnoreCase(trimmed, ending); });
}

// A value that is absent, empty or blank all count as not given.
bool Given(const std::optional<std::wstring>& text) { return text && !Text::IsNullOrWhiteSpace(*text); }

class ValueChecks {
public:
    // check.Manifest must be set, because it is dereferenced here; both references must outlive
    // the object.
    explicit ValueChecks(const CoreJson::ManifestCheck& check) : check_(check), manifest_(*check.Manifest) {}

    // Each check adds findings in its own order. The stable sort then puts them in text order, and
    // findings at one place keep the order of the checks.
    std::vector<ValueFinding> Run() {
        CheckFolderTemplates();
        CheckStartMenuFolder();
        CheckProductName();
        CheckComponents();
        CheckLook();
        CheckFiles();
        CheckWebsite();
        CheckDefaultsOfChoices();
        SortByPlace(findings_);
        return std::move(findings_);
    }

private:
    void Error(std::wstring_view name, std::wstring message) {
        // A key the text does not give has no place; the finding then carries none and sorts as a
        // default TextPlace.
        findings_.push_back({true, check_.PlaceOf(name), std::move(message)});
    }
    void Warning(std::wstring_view name, std::wstring message) {
        findings_.push_back({false, check_.PlaceOf(name), std::move(message)});
    }
    // A component's key where the text gives it, else the component itself.
    std::wstring ComponentKey(std::size_t index, std::wstring_view key) const {
        // For index 2 and key "id", the result is "components[2].id" when the text has that key,
        // else "components[2]", so a finding about a missing key points at its component.
        const std::wstring item = L"components[" + std::to_wstring(index) + L"]";
        const std::wstring name = item + L"." + std::wstring(key);
        return check_.PlaceOf(name) ? name : item;
    }

    void CheckFolderTemplates() {
        const struct {
            const wchar_t* Key;
            const std::wstring* Value;
            const wchar_t* Example;
        } templates[] = {
            {L"defaultInstallDir", &manifest_.DefaultInstallDir, L"%ProgramFiles%\\{Publisher}\\{ProductName}"},
            {L"perUserInstallDir", &manifest_.PerUserInstallDir, L"%LOCALAPPDATA%\\Programs\\{ProductName}"},
        };
        for (const auto& [key, value, example] : templates) {
            // An empty or blank folder gives one error, and the other tests of that key are
            // skipped.
            if (Text::IsNullOrWhiteSpace(*value)) {
                Error(key, Quoted(key) +
                               L" is empty: the installer would have no folder to install into; write a full "
                               L"path such as " +
                               Quoted(example));
                continue;
            }
            bool unknown = false;
            // Each unknown token is an error of its own, and any one of them skips the full-path
            // test.
            for (const std::wstring& token : PlaceholdersIn(*value)) {
                if (IsKnownPlaceholder(token)) continue;
                unknown = true;
                Error(key, Quoted(key) + L" holds " + Quoted(token) +
                               L", which the installer does not expand: it would install into a folder named " +
                               Quoted(token) + L"; the placeholders are " + KnownPlaceholders() +
                               L", or write the name itself");
            }
            // The test runs after ReplacePlaceholders, so what a placeholder puts at the start is
            // what is judged.
            if (!unknown && !StartsAsFullPath(manifest_.ReplacePlaceholders(*value)))
                Error(key, Quoted(key) + L" " + Quoted(*value) +
                               L" is no full path: the installer would take it from the folder it is started in; "
                               L"begin it with a variable or a drive, as in " +
                               Quoted(example));
        }
    }

    void CheckStartMenuFolder() {
        // A plain name without tokens is not checked here; CheckProductName looks at it.
        if (!Given(manifest_.StartMenuFolder)) return;
        const std::wstring& folder = *manifest_.StartMenuFolder;
        std::vector<std::wstring> tokens = PlaceholdersIn(folder);
        const std::vector<std::wstring> variables = VariablesIn(folder);
        tokens.insert(tokens.end(), variables.begin(), variables.end());
        if (tokens.empty()) return;
        // The name the publisher meant, where the placeholders alone make it.
        const std::wstring meant = InstallManifest::SanitizeFileName(manifest_.ReplacePlaceholders(folder));
        // A name is suggested only when there is no %NAME% reference, no placeholder is left after
        // replacing, and the name is not empty, since a variable's value is known only on the
        // user's machine.
        const bool resolved = variables.empty() && PlaceholdersIn(meant).empty() && !meant.empty();
        // Only the first token is named, however many there are.
        Error(L"startMenuFolder", Quoted(L"startMenuFolder") + L" is a folder name, not a template: " +
                                      Quoted(tokens.front()) +
                                      L" would stay as written in the Start menu; write the name itself" +
                                      (resolved ? L", such as " + Quoted(meant) : std::wstring()));
    }

    // The shortcuts and the Start-menu folder are named after the product, the folder after
    // "startMenuFolder" where it is given, each made one file name first (FileNames::ToSingleName).
    void CheckProductName() {
        // The product name is checked only when some shortcut is offered, because the shortcuts
        // are named after it.
        if (manifest_.OfferDesktopShortcut || manifest_.OfferStartMenuShortcut)
            WarnWhenRenamed(L"productName", manifest_.ProductName, L"the shortcuts are named ", L".lnk",
                            L"write the name without it to name them yourself");
        const std::optional<std::wstring>& folder = manifest_.StartMenuFolder;
        // A folder with tokens is already told by CheckStartMenuFolder, so only a plain name is
        // checked here, which keeps to one finding per key.
        if (manifest_.OfferStartMenuShortcut && Given(folder) && PlaceholdersIn(*folder).empty() &&
            VariablesIn(*folder).empty())
            WarnWhenRenamed(L"startMenuFolder", *folder, L"the Start-menu folder is named ", L"",
                            L"write a name that is one");
    }

    void WarnWhenRenamed(std::wstring_view key, const std::wstring& name, std::wstring_view made,
                         std::wstring_view ending, std::wstring_view advice) {
        const std::wstring fileName = manifest_.FileNameOf(name);
        const std::wstring_view trimmed = Text::Trim(name);
        // Nothing is told when the name is blank, or when FileNameOf gives back the trimmed name
        // unchanged, so outer blanks alone are no rename.
        if (Text::IsNullOrWhiteSpace(name) || fileName == trimmed) return;
        // Any fault FindNameFault does not name, including none, keeps the default reason about
        // forbidden characters.
        const std::optional<FileNames::NameFault> fault = FileNames::FindNameFault(trimmed);
        std::wstring why = L"holds what no file name holds (\\ / : * ? \" < > | or control characters)";
        if (fault == FileNames::NameFault::Empty)
            why = L"is a step between folders, not a file name";
        else if (fault == FileNames::NameFault::TrailingDotOrBlank)
            why = L"ends in a dot or a blank, which Windows drops from a file name";
        else if (fault == FileNames::NameFault::DeviceName)
            why = L"is a device name on Windows";
        else if (fault == FileNames::NameFault::TooLong)
            why = L"is longer than the 255 characters a file name may hold";
        else if (fault == FileNames::NameFault::NotUnicode)
            why = L"holds half of a surrogate pair";
        Warning(key, Quoted(key) + L" " + Quoted(name) + L" " + why + L": " + std::wstring(made) +
                         Quoted(fileName + std::wstring(ending)) + L"; " + std::wstring(advice));
    }

    void CheckComponents() {
        const std::vector<ComponentDefinition>& components = manifest_.Components;
        for (std::size_t i = 0; i < components.size(); ++i) {
            const ComponentDefinition& c = components[i];
            const std::wstring idKey = ComponentKey(i, L"id");
            // The three id tests exclude one another: blank, then commas or outer blanks, then a
            // duplicate. The name test below runs in every case.
            if (Text::IsNullOrWhiteSpace(c.Id)) {
                const std::wstring what =
                    Text::IsNullOrWhiteSpace(c.Name) ? L"a component" : L"the component " + Quoted(c.Name);
                Error(idKey, what +
                                 L" has no \"id\": the install record would list it as \"\" and \"--components=\" "
                                 L"could not name it; give it an id of its own, such as \"id\": " +
                                 Quoted(SuggestedId(c, i)));
            } else if (c.Id.find(L',') != std::wstring::npos || Text::Trim(c.Id) != c.Id) {
                Error(idKey, L"the component id " + Quoted(c.Id) +
                                 L" cannot be named in \"--components=\", which splits its list at commas and trims "
                                 L"blanks; write it without them, such as " +
                                 Quoted(SuggestedId(c, i)));
            } else {
                // Each id is compared with every earlier one, so the second of two equal ids is
                // reported against the first. The break keeps this to one finding, so a third copy
                // is also told once, against the first.
                for (std::size_t earlier = 0; earlier < i; ++earlier) {
                    if (!Text::EqualsIgnoreCase(components[earlier].Id, c.Id)) continue;
                    // The first component's line is named only when the place of its id or of the
                    // component itself is known.
                    const std::optional<TextPlace> first = check_.PlaceOf(ComponentKey(earlier, L"id"));
                    Error(idKey, L"the component id " + Quoted(c.Id) + L" is taken by the component" +
                                     (first ? L" on line " + std::to_wstring(first->Line) : std::wstring()) +
                                     L" already (ids compare ignoring letter case): \"--components=\" and the install "
                                     L"record could not tell the two apart; give each component an id of its own");
                    break;
                }
            }
            if (Text::IsNullOrWhiteSpace(c.Name))
                Warning(ComponentKey(i, L"name"),
                        (Text::IsNullOrWhiteSpace(c.Id) ? L"a component" : L"the component " + Quoted(c.Id)) +
                            L" has no \"name\": the options page would show its row without one");
        }
    }

    // A readable id from the component's folder or name, without the characters an id cannot hold.
    static std::wstring SuggestedId(const ComponentDefinition& c, std::size_t index) {
        // The source is the last non-blank part of the prefix, else the id, else the name. Letters
        // are lowered and commas and blanks dropped: the prefix "Tools/Extra Data\" gives
        // "extradata". An empty result becomes "part" plus the one-based index, so index 2 gives
        // "part3".
        std::wstring source = c.PathPrefix ? *c.PathPrefix : std::wstring();
        std::replace(source.begin(), source.end(), L'/', L'\\');
        const std::vector<std::wstring> parts = Text::Split(source, L'\\');
        const auto last = std::find_if(parts.rbegin(), parts.rend(),
                                       [](const std::wstring& p) { return !Text::IsNullOrWhiteSpace(p); });
        source = last != parts.rend() ? *last : (!Text::IsNullOrWhiteSpace(c.Id) ? c.Id : c.Name);
        std::wstring id;
        for (const wchar_t ch : Text::ToLower(Text::Trim(source)))
            if (ch != L',' && ch != L' ') id += ch;
        return id.empty() ? L"part" + std::to_wstring(index + 1) : id;
    }

    void CheckLook() {
        const std::wstring word = Text::ToLower(Text::Trim(manifest_.Theme));
        // A theme is told only when ParseMode yields Auto while the trimmed, lowered word is not
        // "auto"; the nearest of the three words is offered.
        if (Ui::SystemTheme::ParseMode(manifest_.Theme) == Ui::ThemeMode::Auto && word != L"auto") {
            static constexpr std::wstring_view words[] = {L"dark", L"light", L"auto"};
            Warning(L"theme", Quoted(L"theme") + L" " + Quoted(manifest_.Theme) +
                                  L" is none of \"dark\", \"light\" and \"auto\": the installer would follow the "
                                  L"system's setting; the nearest is " +
                                  Quoted(CoreJson::Check::Nearest(word, words)));
        }
        // effective is the first non-empty of accent and accentStart. A bad colour is said to
        // leave the wizard's own accent only when it is that value.
        const std::optional<std::wstring> effective =
            InstallManifest::FirstNonEmpty({manifest_.Accent, manifest_.AccentStart});
        const std::pair<const wchar_t*, const std::optional<std::wstring>*> accents[] = {
            {L"accent", &manifest_.Accent}, {L"accentStart", &manifest_.AccentStart}};
        for (const auto& [key, value] : accents) {
            // Values that are absent or blank, and colours that TryParseColor reads, are skipped.
            if (!Given(*value) || Ui::Theme::TryParseColor(**value)) continue;
            Warning(key, Quoted(key) + L" " + Quoted(**value) + L" is no colour the installer reads" +
                             (effective == *value ? L", so the wizard keeps its own accent" : L"") +
                             L": write \"#RRGGBB\" or \"#AARRGGBB\", such as \"#4C8DFF\"");
        }
    }

    void CheckFiles() {
        // Only the ending is judged here; whether the file is in the payload is checked by
        // CheckAgainstPayload in installer_check.
        if (Given(manifest_.MainExecutable) &&
            !EndsWithAnyOf(*manifest_.MainExecutable, {L".exe", L".com", L".bat", L".cmd"}))
            Warning(L"mainExecutable", Quoted(L"mainExecutable") + L" " + Quoted(*manifest_.MainExecutable) +
                                           L" is no program the system starts (.exe, .com, .bat or .cmd): the "
                                           L"shortcuts and the finish page would open it as the program");
        if (Given(manifest_.IconPath) && !EndsWithAnyOf(*manifest_.IconPath, {L".ico", L".exe", L".dll"}))
            Warning(L"iconPath", Quoted(L"iconPath") + L" " + Quoted(*manifest_.IconPath) +
                                     L" is no file the system takes icons from (.ico, .exe or .dll): the shortcuts and "
                                     L"the uninstall entry would show a blank icon");
    }

    void CheckWebsite() {
        if (!Given(manifest_.Website)) return;
        const std::wstring_view site = Text::Trim(*manifest_.Website);
        if (site.find(L"://") != std::wstring_view::npos || Text::StartsWithIgnoreCase(site, L"mailto:")) return;
        Warning(L"website", Quoted(L"website") + L" " + Quoted(*manifest_.Website) +
                                L" has no scheme, so the welcome page's link would open nothing: write " +
                                Quoted(L"https://" + std::wstring(site)));
    }

    // A first choice set for a choice the wizard does not offer never takes effect.
    void CheckDefaultsOfChoices() {
        const struct {
            const wchar_t* Default;
            bool Value;
            const wchar_t* Offer;
            bool Offered;
            const wchar_t* What;
        } pairs[] = {
            {L"desktopShortcutByDefault", manifest_.DesktopShortcutByDefault, L"offerDesktopShortcut",
             manifest_.OfferDesktopShortcut, L"no desktop shortcut is made"},
            {L"startMenuShortcutByDefault", manifest_.StartMenuShortcutByDefault, L"offerStartMenuShortcut",
             manifest_.OfferStartMenuShortcut, L"no Start-menu shortcut is made"},
            {L"addToPathByDefault", manifest_.AddToPathByDefault, L"offerAddToPath", manifest_.OfferAddToPath,
             L"the install folder goes on PATH only with \"--add-to-path\""},
        };
        for (const auto& p : pairs) {
            // A default is told only when it is true, its offer is false and the text itself
            // writes the default's key, so a default the manifest does not write is never
            // reported.
            if (!p.Value || p.Offered || !check_.PlaceOf(p.Default)) continue;
            Warning(p.Default, Quoted(p.Default) + L" is true, but " + Quoted(p.Offer) + L" is false: " + p.What +
                                   L"; write " + Quoted(p.Offer) + L": true to offer it");
        }
    }

    // These are references into the caller's check, which must outlive this object.
    const CoreJson::ManifestCheck& check_;
    const InstallManifest& manifest_;
    std::vector<ValueFinding> findings_;
};

}  // namespace

// Each call builds a new ValueChecks, so no findings carry over from an earlier call.
std::vector<ValueFinding> CheckManifestValues(const CoreJson::ManifestCheck& check) { return ValueChecks(check).Run(); }

void SortByPlace(std::vector<ValueFinding>& findings) {
    std::stable_sort(findings.begin(), findings.end(), [](const ValueFinding& a, const ValueFinding& b) {
        // A finding without a place counts as a default TextPlace, and only line and column
        // compare; the stable sort keeps equal places in the order they were added.
        const TextPlace left = a.Place.value_or(TextPlace{}), right = b.Place.value_or(TextPlace{});
        return std::pair(left.Line, left.Column) < std::pair(right.Line, right.Column);
    });
}

}  // namespace Ravenquill::Tools
