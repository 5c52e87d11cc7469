/*
 * Checks how InstallManifest is loaded and what it derives. Load reads an embedded manifest
 * resource when the host has one, otherwise installer.json beside the executable, otherwise the
 * built-in defaults. A text that is not a well-formed manifest object falls back to the defaults
 * as a whole. CoreJson::ReadManifest parses a forgiving JSON form with key names matched ignoring
 * case, a nesting limit and typed fields. Expand, ReplacePlaceholders and SanitizeFileName turn
 * the manifest's texts into paths and single file names.
 */
#include "core/model/install_manifest.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/common/errors.h"
#include "core/model/core_json.h"
#include "core/model/file_names.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"

namespace Ravenquill::Core {
namespace {

using Testing::FakeHost;
using Testing::TempFolder;

// An executable in a scratch directory, optionally with installer.json beside it.
class ManifestLoad : public ::testing::Test {
protected:
    // The fake host reports an executable inside the scratch folder, and scope_ is given that host
    // so Load looks beside it.
    ManifestLoad() : host_(dir_.Path() + L"/installer.exe"), scope_(host_) {}
    void WriteSideFile(const std::string& bytes) { dir_.Write("installer.json", bytes); }

    // Members are built in declaration order: dir_ must exist before host_ takes its path, and
    // host_ before scope_ takes host_.
    TempFolder dir_;
    FakeHost host_;
    ScopedHost scope_;
};

TEST_F(ManifestLoad, NothingGivesTheDefaults) {
    // With neither an embedded manifest nor a side file, Load equals a default-constructed
    // manifest. The checks below pin those defaults, with placeholders and environment names still
    // unexpanded.
    const InstallManifest m = InstallManifest::Load();
    EXPECT_EQ(m, InstallManifest());
    EXPECT_EQ(m.ProductName, L"RQ Demo App");
    EXPECT_EQ(m.Version, L"1.0.0");
    EXPECT_EQ(m.Publisher, L"VI Razivaru");
    EXPECT_EQ(m.ProductId, L"RQDemoApp");
    EXPECT_EQ(m.DefaultInstallDir, L"%ProgramFiles%\\{Publisher}\\{ProductName}");
    EXPECT_EQ(m.PerUserInstallDir, L"%LOCALAPPDATA%\\Programs\\{ProductName}");
    EXPECT_EQ(m.Theme, L"auto");
    EXPECT_FALSE(m.Tagline || m.Website || m.SupportUrl || m.MainExecutable || m.IconPath || m.LicenseText ||
                 m.LicenseFile || m.Accent || m.AccentStart || m.StartMenuFolder);
    EXPECT_TRUE(m.RequireLicenseAccept && m.AllowChangeDirectory && m.PreferPerMachine && m.OfferDesktopShortcut &&
                m.OfferStartMenuShortcut && m.OfferLaunchAfterInstall && m.DesktopShortcutByDefault &&
                m.StartMenuShortcutByDefault);
    EXPECT_FALSE(m.OfferAddToPath || m.AddToPathByDefault);
    EXPECT_TRUE(m.Components.empty());
}

TEST_F(ManifestLoad, BlankNullArrayOrBrokenSideFileGivesTheDefaults) {
    // Each text fails as a whole. The cases are blank or null text, a top-level array, string or
    // number, an unclosed object, text after the object, and a wrong type for one key: a string or
    // a number for a boolean, an object for the component list, null for a component's boolean.
    // One bad field discards even the valid productName "X".
    for (const std::string text :
         {"", "   \r\n\t ", "null", " null ", "[]", "[{\"productName\":\"X\"}]", "\"X\"", "42",
          "{\"productName\": \"X\"", "{\"productName\": \"X\"} trailing",
          "{\"requireLicenseAccept\": \"false\", \"productName\": \"X\"}",
          "{\"productName\": \"X\", \"offerAddToPath\": 1}", "{\"productName\": \"X\", \"components\": {}}",
          "{\"productName\": \"X\", \"components\": [{\"required\": null}]}"}) {
        WriteSideFile(text);
        EXPECT_EQ(InstallManifest::Load(), InstallManifest()) << text;
    }
}

TEST_F(ManifestLoad, ForgivingSyntaxLoads) {
    // The text opens with a UTF-8 byte-order mark and holds line and block comments, a trailing
    // comma, and unknown keys with nested values, including an integer beyond any fixed-width
    // type. All of these are accepted.
    WriteSideFile(
        "\xEF\xBB\xBF// a comment line\r\n{\r\n  \"ProductName\": \"Tolvane\", /* block */\r\n"
        "  \"PRODUCTID\": \"First\",\r\n  \"productId\": \"Second\",\r\n  \"unknown\": {\"deep\": [1, -2.5e10, "
        "123456789012345678901234567890, "
        "null]},\r\n"
        "  \"tagline\": \"\xD0\x92\xD0\xB8\xD0\xB4\xD0\xB5\xD0\xBE\",\r\n}\r\n");
    const InstallManifest m = InstallManifest::Load();
    EXPECT_EQ(m.ProductName, L"Tolvane");
    // Keys match ignoring case and a later duplicate replaces an earlier one, so "PRODUCTID" gives
    // way to "productId".
    EXPECT_EQ(m.ProductId, L"Second");
    // The UTF-8 bytes in the file arrive as the wide text of the tagline.
    EXPECT_EQ(m.Tagline, L"\u0412\u0438\u0434\u0435\u043E");
    // A key absent from the file keeps its default.
    EXPECT_EQ(m.Version, L"1.0.0");
}

TEST_F(ManifestLoad, OneKeyKeepsEveryOtherDefault) {
    WriteSideFile("{\"theme\": \"dark\"}");
    InstallManifest expected;
    expected.Theme = L"dark";
    EXPECT_EQ(InstallManifest::Load(), expected);
}

TEST_F(ManifestLoad, FullProductManifest) {
    WriteSideFile(
        "\xEF\xBB\xBF{\r\n\"productName\": \"Tolvane\", \"version\": \"0.3.4\", \"publisher\": \"DA Dedu\",\r\n"
        "\"productId\": \"Tolvane\", \"defaultInstallDir\": \"%ProgramFiles%\\\\ZE Zeruv\\\\Tolvane\",\r\n"
        "\"perUserInstallDir\": \"%LOCALAPPDATA%\\\\Tolvane\", \"mainExecutable\": \"Tolvane.exe\",\r\n"
        "\"iconPath\": \"Tolvane.exe\", \"requireLicenseAccept\": false, \"accent\": \"#F6891C\",\r\n"
        "\"preferPerMachine\": false, \"startMenuFolder\": \"ZE Zeruv\", \"website\": null,\r\n"
        "\"components\": [{}, null, {\"id\": \"docs\", \"name\": \"Docs\", \"description\": \"D\",\r\n"
        "  \"pathPrefix\": \"docs/\", \"required\": true, \"selectedByDefault\": false}]}\r\n");
    const InstallManifest m = InstallManifest::Load();
    EXPECT_EQ(m.ProductName, L"Tolvane");
    // The doubled backslashes of the JSON escapes reach the manifest as single ones.
    EXPECT_EQ(m.DefaultInstallDir, L"%ProgramFiles%\\ZE Zeruv\\Tolvane");
    EXPECT_EQ(m.PerUserInstallDir, L"%LOCALAPPDATA%\\Tolvane");
    EXPECT_FALSE(m.RequireLicenseAccept);
    EXPECT_FALSE(m.PreferPerMachine);
    // "website": null leaves the optional field absent rather than empty.
    EXPECT_FALSE(m.Website);
    EXPECT_EQ(m.EffectiveAccent(), L"#F6891C");
    EXPECT_EQ(m.EffectiveStartMenuFolder(), L"ZE Zeruv");
    // Of the three list entries, the null one is dropped and the empty object becomes a default
    // component, so two remain.
    ASSERT_EQ(m.Components.size(), 2u);
    EXPECT_EQ(m.Components[0], ComponentDefinition());
    EXPECT_EQ(m.Components[0].Id, L"");
    // A default component has an empty id but is selected by default.
    EXPECT_TRUE(m.Components[0].SelectedByDefault);
    // The brace values follow the file's id, name, description, pathPrefix, required and
    // selectedByDefault.
    EXPECT_EQ(m.Components[1], (ComponentDefinition{L"docs", L"Docs", L"D", L"docs/", true, false}));
}

TEST_F(ManifestLoad, NullForANeededTextKeepsItsDefault) {
    // Null for a text, a path or the component list keeps the default instead of failing the load.
    WriteSideFile("{\"productName\": null, \"defaultInstallDir\": null, \"components\": null, \"tagline\": null}");
    EXPECT_EQ(InstallManifest::Load(), InstallManifest());
}

// A null version is an absent one, not the built-in "1.0.0"; a null theme reads as the automatic
// theme, which the default already is.
TEST_F(ManifestLoad, NullVersionIsAbsentAndNullThemeAutomatic) {
    WriteSideFile("{\"version\": null, \"theme\": null}");
    InstallManifest expected;
    expected.Version.clear();
    EXPECT_EQ(InstallManifest::Load(), expected);
}

TEST_F(ManifestLoad, EmbeddedManifestWinsEvenWhenBlank) {
    WriteSideFile("{\"productName\": \"Side\"}");
    // The embedded resource wins over the side file. A blank embedded resource yields the defaults
    // rather than falling back to the side file.
    host_.Embed(L"Ravenquill.Manifest.json", "\xEF\xBB\xBF{\"productName\": \"Embedded\"}");
    EXPECT_EQ(InstallManifest::Load().ProductName, L"Embedded");

    host_.Embed(L"Ravenquill.Manifest.json", "  ");
    EXPECT_EQ(InstallManifest::Load().ProductName, L"RQ Demo App");
}

TEST_F(ManifestLoad, Utf16ByteOrderMarkSelectsTheEncoding) {
    // The UTF-16 little-endian byte-order mark selects the encoding. Each ASCII character is
    // followed by a zero byte, and the two middle bytes form one code unit, which arrives as one
    // character.
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("{\"productName\": \"")) utf16 += std::string{c, '\0'};
    utf16 += std::string("\x2F\x04", 2);
    for (const char c : std::string("\"}")) utf16 += std::string{c, '\0'};
    host_.Embed(L"Ravenquill.Manifest.json", utf16);
    EXPECT_EQ(InstallManifest::Load().ProductName, L"\u042F");
    // ReadEmbeddedText returns the decoded text without its byte-order mark, and no value for a
    // resource the host does not embed.
    EXPECT_EQ(InstallManifest::ReadEmbeddedText(L"Ravenquill.Manifest.json"), L"{\"productName\": \"\u042F\"}");
    EXPECT_FALSE(InstallManifest::ReadEmbeddedText(L"Ravenquill.Logo.png"));
}

TEST_F(ManifestLoad, DirectoryNamedLikeTheSideFileIsNoManifest) {
    // A directory bearing the side file's name is not read as a manifest, and Load gives the
    // defaults.
    std::filesystem::create_directory(dir_.Get() / "installer.json");
    EXPECT_EQ(InstallManifest::Load(), InstallManifest());
}

TEST(ManifestJson, NestingDeeperThan64IsRejected) {
    // nested(d) puts d-1 empty arrays inside the manifest object. nested(64) reaches depth 64 and
    // parses; nested(65) goes one level deeper and is refused.
    const auto nested = [](int depth) {
        // The manifest object is the first level.
        return "{\"x\": " + std::string(depth - 1, '[') + std::string(depth - 1, ']') + ", \"productName\": \"Deep\"}";
    };
    ASSERT_TRUE(CoreJson::ReadManifest(Text::FromUtf8(nested(64))));
    EXPECT_EQ(CoreJson::ReadManifest(Text::FromUtf8(nested(64)))->ProductName, L"Deep");
    EXPECT_FALSE(CoreJson::ReadManifest(Text::FromUtf8(nested(65))));
    // Far deeper input is refused without exhausting the stack.
    EXPECT_FALSE(CoreJson::ReadManifest(Text::FromUtf8(std::string(1'000'000, '['))));
}

TEST(ManifestJson, ComponentsTakeTheirOwnKeysAndALaterListReplacesAnEarlierOne) {
    // "ID" matches id ignoring case. The object under the unknown key "x" is skipped whole, so its
    // name and id never reach the component. "componentsX" is an unknown key, not the list.
    std::optional<InstallManifest> m = CoreJson::ReadManifest(
        L"{\"components\": [{\"ID\": \"core\", \"x\": {\"name\": \"No\", \"id\": [\"no\"]}, \"name\": \"Core\"},"
        L" null, {}], \"componentsX\": [1, {\"a\": 2}], \"productName\": \"P\"}");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->Components.size(), 2u);
    EXPECT_EQ(m->Components[0].Id, L"core");
    EXPECT_EQ(m->Components[0].Name, L"Core") << "keys of a skipped value do not reach the component";
    EXPECT_EQ(m->Components[1], ComponentDefinition());
    EXPECT_EQ(m->ProductName, L"P");

    // Both keys match "components" ignoring case. The later list replaces the earlier one, so only
    // "b" remains.
    m = CoreJson::ReadManifest(L"{\"components\": [{\"id\": \"a\"}], \"COMPONENTS\": [{\"id\": \"b\"}]}");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->Components.size(), 1u);
    EXPECT_EQ(m->Components[0].Id, L"b");
    // A component that is an array or a string, or whose required is a number or whose id is an
    // object, makes the whole read fail.
    for (const wchar_t* invalid : {L"{\"components\": [[]]}", L"{\"components\": [\"a\"]}",
                                   L"{\"components\": [{\"required\": 1}]}", L"{\"components\": [{\"id\": {}}]}"})
        EXPECT_FALSE(CoreJson::ReadManifest(invalid)) << invalid;
}

TEST(ManifestJson, NulCharacterEndsNothing) {
    EXPECT_FALSE(CoreJson::ReadManifest(std::wstring(L"{}\0{", 4)));
    EXPECT_EQ(CoreJson::ReadManifest(L"{\"productName\": \"a\\u0000b\"}")->ProductName, std::wstring(L"a\0b", 3));
}

TEST(ManifestExpand, PlaceholdersAreSanitizedAndMatchedIgnoringCase) {
    // Braced placeholders, matched ignoring case, take the sanitized field. "A/B" becomes "A_B",
    // "X: Y " becomes "X_ Y" with the trailing blank dropped, and "Id|1" becomes "Id_1". The
    // version "1/2" goes in unchanged. An undefined %NAME% and a lone % are left as they are.
    InstallManifest m;
    m.Publisher = L"A/B";
    m.ProductName = L"X: Y ";
    m.ProductId = L"Id|1";
    m.Version = L"1/2";
    EXPECT_EQ(m.Expand(L"{publisher}\\{PRODUCTNAME}\\{productid}-{Version}"), L"A_B\\X_ Y\\Id_1-1/2");
    EXPECT_EQ(m.Expand(L"%RQ_SURELY_UNDEFINED_NAME%\\{ProductName}"), L"%RQ_SURELY_UNDEFINED_NAME%\\X_ Y");
    EXPECT_EQ(m.Expand(L"100%"), L"100%");
}

TEST(ManifestExpand, EnvironmentVariablesAfterPlaceholders) {
#ifdef _WIN32
    // The variable is set in this process's environment, where Expand looks it up.
    _wputenv_s(L"RQ_MODEL_TEST_ROOT", L"R:\\Root");
#else
    setenv("RQ_MODEL_TEST_ROOT", "R:\\Root", 1);
#endif
    InstallManifest m;
    m.Publisher = L"A/B";
    m.ProductName = L"X: Y ";
    m.DefaultInstallDir = L"%RQ_MODEL_TEST_ROOT%\\{Publisher}\\{ProductName}";
    EXPECT_EQ(m.Expand(m.DefaultInstallDir), L"R:\\Root\\A_B\\X_ Y");
    // A product name holding a variable is expanded by the later step.
    m.ProductName = L"%RQ_MODEL_TEST_ROOT%";
    EXPECT_EQ(m.Expand(L"{ProductName}"), L"R:\\Root");
    // Percent signs pair from the left. %NOPE_RQ% is undefined and kept, and the text after it has
    // no opening sign, so the defined name inside it stays unexpanded.
    EXPECT_EQ(m.Expand(L"%NOPE_RQ%RQ_MODEL_TEST_ROOT%"), L"%NOPE_RQ%RQ_MODEL_TEST_ROOT%");
}

TEST(ManifestSanitize, ReplacesInvalidCharactersAndTrims) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"a<b>c:d\"e/f\\g|h?i*j", L"a_b_c_d_e_f_g_h_i_j"},
        {L"  \x01\x1F \x7F\x9F  ", L"__ __"},
        {L"Tab\tName", L"Tab_Name"},
        // What Windows drops from the end of a name would name another file.
        {L"  Name. ", L"Name"},
        {L"Name. . .", L"Name"},
        // Nothing left: the fallback.
        {L"", L"_"},
        {L"   ", L"_"},
        {L".", L"_"},
        {L"..", L"_"},
        {L" ... ", L"_"},
        {L"\u00A0Ab\u3000", L"Ab"},
        // A device name in any case and with any extension is kept apart from the device.
        {L"CON", L"CON_"},
        {L"nul.txt", L"nul_.txt"},
        {L"Com1.tar.gz", L"Com1_.tar.gz"},
        {L"lpt9 ", L"lpt9_"},
        {L"Console", L"Console"},
        {L"COM10", L"COM10"},
        // Half of a surrogate pair alone names nothing.
        {L"a\xD800"
         L"b",
         L"a_b"},
        {L"\xD83D\xDE00", L"\xD83D\xDE00"},
        {std::wstring(300, L'x'), std::wstring(255, L'x')},
        {std::wstring(254, L'x') + L"\xD83D\xDE00", std::wstring(254, L'x')},
    };
    // Control characters from C0, DEL and C1 become '_'. Blanks at either end, including no-break
    // and ideographic spaces, are trimmed, as are trailing dots. The cut to 255 never splits a
    // surrogate pair: 254 x's plus a pair would need 256 units, so the whole pair goes.
    for (const auto& [input, expected] : cases) {
        const std::wstring name = InstallManifest::SanitizeFileName(input);
        EXPECT_EQ(name, expected) << Text::ToUtf8(input);
        // Whatever SanitizeFileName returns must also pass IsSingleName, tying the two sets of
        // rules together.
        EXPECT_TRUE(FileNames::IsSingleName(name)) << Text::ToUtf8(input);
    }
}

// Every name made from the manifest is one name of its own: a product named ".." installs into a
// folder of its own and puts its links into a Start-menu folder of its own, which the uninstall
// then takes as its own.
TEST(ManifestSanitize, NamesThatLeaveNothingFallBackToTheProductId) {
    InstallManifest m;
    m.ProductId = L"Dots";
    m.ProductName = L"..";
    m.Publisher = L".";
    // ".." and "." sanitize to nothing, so the folder and both placeholders take the ProductId
    // "Dots" rather than "_".
    EXPECT_EQ(m.EffectiveStartMenuFolder(), L"Dots");
    EXPECT_EQ(m.ReplacePlaceholders(L"C:\\Apps\\{Publisher}\\{ProductName}"), L"C:\\Apps\\Dots\\Dots");
    m.StartMenuFolder = L"Tools.";
    // A set Start-menu folder is sanitized too, losing its trailing dot.
    EXPECT_EQ(m.EffectiveStartMenuFolder(), L"Tools");
    m.ProductId = L"..";
    m.StartMenuFolder.reset();
    // Only when the ProductId itself sanitizes to nothing does the "_" fallback remain.
    EXPECT_EQ(m.EffectiveStartMenuFolder(), L"_");
}

TEST(ManifestComputed, EffectiveAccentAndStartMenuFolder) {
    InstallManifest m;
    // Without Accent or AccentStart the built-in accent is used.
    EXPECT_EQ(m.EffectiveAccent(), L"#4C8DFF");
    m.Accent = L"  ";
    m.AccentStart = L"#F6891C";
    // A blank Accent is passed over for AccentStart, while any other text is taken as it stands,
    // colour or not.
    EXPECT_EQ(m.EffectiveAccent(), L"#F6891C");
    m.Accent = L"not a colour";
    EXPECT_EQ(m.EffectiveAccent(), L"not a colour");

    m.ProductName = L"Prod/Name";
    EXPECT_EQ(m.EffectiveStartMenuFolder(), L"Prod_Name");
    m.StartMenuFolder = L" \t";
    // A blank folder falls back to the sanitized product name, and a set one is itself sanitized,
    // turning "Folder:1 " into "Folder_1".
    EXPECT_EQ(m.EffectiveStartMenuFolder(), L"Prod_Name");
    m.StartMenuFolder = L"Folder:1 ";
    EXPECT_EQ(m.EffectiveStartMenuFolder(), L"Folder_1");
}

TEST(ManifestComputed, FirstNonEmpty) {
    // FirstNonEmpty skips absent, empty and whitespace-only texts and returns the first other one
    // untrimmed. When none is left, it returns no value.
    EXPECT_EQ(InstallManifest::FirstNonEmpty({std::nullopt, L"", L" \t", L" a ", L"b"}), L" a ");
    EXPECT_FALSE(InstallManifest::FirstNonEmpty({std::nullopt, L"  "}));
    EXPECT_FALSE(InstallManifest::FirstNonEmpty({}));
}

}  // namespace
}  // namespace Ravenquill::Core
