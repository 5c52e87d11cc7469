#pragma once
// The publisher's build's look at the manifest's values, past what the reader checks: values the
// installer takes without a word and then mishandles (two components of one id, a folder template
// with a placeholder it does not know, a theme word or accent it does not read, ...). Errors are
// what goes wrong for the user; warnings what the wizard shows otherwise than meant.
#include <optional>
#include <string>
#include <vector>

#include "core/model/core_json.h"

namespace Ravenquill::Tools {

struct ValueFinding {
    bool IsError = true;  // otherwise a warning
    std::optional<Core::CoreJson::TextPlace> Place;
    std::wstring Message;
};

// Errors: a component without an id, with an id that "--components=" cannot name or that an
// earlier component has (ignoring case); a folder template that is blank, no full path or holds a
// "{Name}" that is no placeholder; a "{Name}" or "%NAME%" in "startMenuFolder", which is not
// expanded. Warnings: a product name that the shortcuts cannot carry as it is, a component without
// a name, a theme word other than "dark", "light" and "auto", an accent that is no colour, a main
// executable that is no program, an icon that is no icon file, a website without a scheme, a
// "...ByDefault" set for a choice that is not offered. In the text's order. The check must hold a
// manifest.
std::vector<ValueFinding> CheckManifestValues(const Core::CoreJson::ManifestCheck& check);

// Into the text's order, findings of one place in the order they came; those without a place first.
void SortByPlace(std::vector<ValueFinding>& findings);

}  // namespace Ravenquill::Tools
