// The strict check of a publisher's manifest: it reads through the installer's own reader and
// listens to what the reader meets, noting each fault where the installer would give up or skip,
// and telling the reader to read on past a value of the wrong kind so that one run names them all.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/common/text.h"
#include "core/model/core_json.h"
#include "core/model/core_json_reader.h"
#include "core/model/json_check_text.h"

namespace Ravenquill::Core::CoreJson {
namespace {

using Check::Quoted;

std::wstring Expected(Reading::Kind kind) {
    using Reading::Kind;
    switch (kind) {
        case Kind::NeededText:
        case Kind::EmptyText:
        case Kind::OptionalText:
            return L"a string";
        case Kind::Flag:
            return L"true or false";
        case Kind::Components:
            return L"an array of components";
        case Kind::TextList:
            return L"an array of strings";
        case Kind::Date:
            return L"a date";
    }
    return L"another value";
}

// Notes into the check what the reader meets in the manifest's UTF-8 text.
class CheckingObserver final : public Reading::Observer {
public:
    CheckingObserver(std::string_view utf8, ManifestCheck& result) : utf8_(utf8), result_(result) {}

    bool Refused() const { return refused_; }  // a value the installer's reading gives up on
    bool Stopped() const { return stopped_; }  // the check itself ended the reading

    void Error(std::size_t offset, std::wstring message) {
        result_.Errors.push_back({Check::PlaceAt(utf8_, offset), std::move(message)});
    }

    // Where the key stands, how messages name it, and an unknown key with the nearest known one.
    void OnKey(const Reading::KeyMet& key) override {
        pendingKeyOffset_ = Check::TokenStart(utf8_, key.Offset, '"');
        const std::wstring in = key.Item >= 0 ? L" in components[" + Text::Decimal(key.Item) + L"]" : L"";
        pendingLabel_ = Quoted(key.Key) + in;
        if (key.Known == nullptr) {
            std::vector<std::wstring_view> names;
            for (const Reading::Member& member : key.Object) names.push_back(member.Name);
            Error(pendingKeyOffset_, L"unknown key " + pendingLabel_ + L"; the nearest known key is " +
                                         Quoted(Check::Nearest(key.Key, names)));
            return;
        }
        if (key.AtRoot) rootGivenNull_[key.Known->Name] = false;
        std::wstring name(key.Known->Name);
        if (key.Item >= 0) name = L"components[" + Text::Decimal(key.Component) + L"]." + name;
        result_.Places.emplace_back(std::move(name), Check::PlaceAt(utf8_, pendingKeyOffset_));
    }

    void OnRootNull(std::wstring_view name) override { rootGivenNull_[name] = true; }

    void OnComponent(std::size_t index, std::size_t offset) override {
        result_.Places.emplace_back(L"components[" + Text::Decimal(index) + L"]",
                                    Check::PlaceAt(utf8_, Check::TokenStart(utf8_, offset, '{')));
    }

    bool OnWrongValue(Reading::Kind expected, const std::wstring& got) override {
        refused_ = true;
        Error(pendingKeyOffset_, pendingLabel_ + L" must be " + Expected(expected) + L", not " + got);
        return true;
    }

    bool OnWrongComponent(int item, const std::wstring& got, std::size_t offset) override {
        refused_ = true;
        Error(offset, L"components[" + Text::Decimal(item) + L"] must be an object, not " + got);
        return true;
    }

    void OnRootNotObject(const std::wstring& got) override {
        Stop(0, L"the manifest must be a JSON object, not " + got);
    }

    void OnTooDeep(char opener, std::size_t offset) override {
        Stop(Check::TokenStart(utf8_, offset, opener), L"nesting deeper than " + Text::Decimal(MaxDepth) + L" levels");
    }

    // After a complete reading: the texts that an installation cannot do without, named when the
    // text leaves them to the defaults or blank (a null keeps the default, and empties the version).
    void CheckNeededTexts(const InstallManifest& manifest) {
        const InstallManifest defaults;
        struct Needed {
            std::wstring_view Name;
            const std::wstring& Value;
            const std::wstring& Default;
            bool NullEmpties;
        };
        const std::array<Needed, 4> needed = {{
            {L"productId", manifest.ProductId, defaults.ProductId, false},
            {L"productName", manifest.ProductName, defaults.ProductName, false},
            {L"version", manifest.Version, defaults.Version, true},
            {L"publisher", manifest.Publisher, defaults.Publisher, false},
        }};
        for (const Needed& n : needed) {
            const std::wstring fallback = L": the installer would take " + Quoted(n.Default);
            const auto given = rootGivenNull_.find(n.Name);
            if (given == rootGivenNull_.end())
                result_.Errors.push_back({{}, Quoted(n.Name) + L" is missing" + fallback});
            else if (given->second)
                result_.Errors.push_back(
                    {PlaceOfKey(n.Name),
                     Quoted(n.Name) + L" is null" + (n.NullEmpties ? L": the installer would show none" : fallback)});
            else if (Text::IsNullOrWhiteSpace(n.Value))
                result_.Errors.push_back({PlaceOfKey(n.Name), Quoted(n.Name) + L" is empty"});
        }
    }

private:
    void Stop(std::size_t offset, std::wstring message) {
        Error(offset, std::move(message));
        stopped_ = true;
    }

    TextPlace PlaceOfKey(std::wstring_view name) const { return result_.PlaceOf(name).value_or(TextPlace{}); }

    std::string_view utf8_;
    ManifestCheck& result_;
    std::map<std::wstring_view, bool> rootGivenNull_;  // by member name: the last value given was null
    std::wstring pendingLabel_;
    std::size_t pendingKeyOffset_ = 0;
    bool refused_ = false;
    bool stopped_ = false;
};

}  // namespace

std::optional<TextPlace> ManifestCheck::PlaceOf(std::wstring_view name) const {
    // A key given twice counts with its later value, so the later place is the one that matters.
    const auto found = std::find_if(Places.rbegin(), Places.rend(), [&](const auto& p) { return p.first == name; });
    if (found == Places.rend()) return std::nullopt;
    return found->second;
}

ManifestCheck CheckManifest(std::wstring_view json) {
    ManifestCheck check;
    if (Text::IsNullOrWhiteSpace(json)) {
        check.Errors.push_back({{}, L"the manifest is empty: the installer would use the defaults"});
        return check;
    }
    const std::string utf8 = Text::ToUtf8(json);
    if (utf8.size() > MaxTextBytes) {
        check.Errors.push_back({{}, L"the manifest is larger than the installer reads (64 MiB)"});
        return check;
    }
    InstallManifest manifest;
    CheckingObserver observer(utf8, check);
    const Reading::Outcome read = Reading::Read(utf8, Reading::ManifestMembers(manifest), observer);
    if (read.Failed) {
        if (!observer.Stopped()) observer.Error(read.FailedAt, L"syntax error: " + Text::FromUtf8(read.ParserFault));
        return check;
    }
    if (read.StoppedAtNul) {
        observer.Error(read.End, L"a NUL character, which no JSON text holds");
        return check;
    }
    if (read.RootNull) {
        check.Errors.push_back({{}, L"the manifest is null: the installer would use the defaults"});
        return check;
    }
    if (!observer.Refused()) check.Manifest = manifest;
    observer.CheckNeededTexts(manifest);
    return check;
}

}  // namespace Ravenquill::Core::CoreJson
