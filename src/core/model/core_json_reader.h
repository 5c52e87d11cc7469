#pragma once
// The reader under ReadManifest, ReadRecord and CheckManifest: it fills an object's members straight
// from the parser's events, through a table of the members by name, kind and typed place. What it
// meets on the way (each key, a null given at the root, each component, each value of the wrong
// kind, the faults that end the reading) it reports to an observer; the installer's own reading
// observes nothing and gives up on the first wrong value, the manifest check notes everything and
// reads on. Only the files of the JSON mapping include this.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/model/install_manifest.h"
#include "core/model/install_record.h"

namespace Ravenquill::Core::CoreJson::Reading {

enum class Kind {
    NeededText,    // null keeps the constructor's value
    EmptyText,     // null makes it absent, which a plain string holds as empty
    OptionalText,  // null makes it absent
    Flag,
    TextList,
    Date,
    Components,
};

// Where a member's value goes; the kind above says which of these it is.
using Target = std::variant<std::wstring*, std::optional<std::wstring>*, bool*, std::vector<std::wstring>*,
                            OffsetDateTime*, std::vector<ComponentDefinition>*>;

struct Member {
    std::wstring_view Name;
    Kind Type;
    Target Into;
};

std::vector<Member> ComponentMembers(ComponentDefinition& component);
std::vector<Member> ManifestMembers(InstallManifest& manifest);
std::vector<Member> RecordMembers(InstallRecord& record);

// A key the reader has just met. Offset is the parser's place in the UTF-8 text (see
// Check::TokenStart for where the key began).
struct KeyMet {
    std::wstring_view Key;
    const Member* Known;             // null for an unknown key
    std::span<const Member> Object;  // the members its object knows
    bool AtRoot;
    int Item;               // of a key in a component: the component's place in the JSON array, else -1
    std::size_t Component;  // of a key in a component: its index in the manifest's component list
    std::size_t Offset;
};

// What the reading reports; every answer here is the installer's own reading, which notes nothing.
class Observer {
public:
    virtual ~Observer() = default;
    virtual void OnKey(const KeyMet&) {}
    // A known member of the root given as null (it may be given again later).
    virtual void OnRootNull(std::wstring_view) {}
    // A component object begins at offset; index is its place in the manifest's component list.
    virtual void OnComponent(std::size_t /*index*/, std::size_t /*offset*/) {}
    // A value of the wrong kind for the member whose key came last, or a component list element
    // that is no object; got names the value ("the string \"yes\"", "a number (2.5)"). Answering
    // true reads on past the value, false ends the reading.
    virtual bool OnWrongValue(Kind /*expected*/, const std::wstring& /*got*/) { return false; }
    virtual bool OnWrongComponent(int /*item*/, const std::wstring& /*got*/, std::size_t /*offset*/) { return false; }
    // Faults that end the reading: a root that is no object, and an object or array (opener) past
    // the nesting limit.
    virtual void OnRootNotObject(const std::wstring& /*got*/) {}
    virtual void OnTooDeep(char /*opener*/, std::size_t /*offset*/) {}
};

struct Outcome {
    bool Failed = false;           // the parser's fault, or the reading ended by a fault above
    std::size_t FailedAt = 0;      // the parser's offset of the fault
    const char* ParserFault = "";  // the parser's words for it
    bool StoppedAtNul = false;     // parsed, but a NUL character ends the text early
    std::size_t End = 0;           // where the parser stopped
    bool RootNull = false;         // the whole text is the literal null
    bool Complete() const { return !Failed && !StoppedAtNul && !RootNull; }
};

// Reads the UTF-8 text into the object whose members are given.
Outcome Read(const std::string& utf8, std::vector<Member> rootMembers, Observer& observer);

}  // namespace Ravenquill::Core::CoreJson::Reading
