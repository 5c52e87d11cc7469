#pragma once
// A security descriptor made from its text in the system's descriptor language, for the
// SECURITY_ATTRIBUTES of a new object. Windows builds only.
#include <windows.h>

#include <memory>
#include <string>

#include "admin_only_security.h"

namespace Ravenquill::Core {

class SecurityFromText {
public:
    // Fails with the system's error for text it cannot read.
    explicit SecurityFromText(const std::wstring& sddl);
    SecurityFromText(const SecurityFromText&) = delete;
    SecurityFromText& operator=(const SecurityFromText&) = delete;

    // Valid while this object lives; not inheritable by started processes.
    SECURITY_ATTRIBUTES* Attributes() noexcept { return &attributes_; }
    PSECURITY_DESCRIPTOR Descriptor() const noexcept { return descriptor_.get(); }

private:
    struct LocalFreer {
        void operator()(void* memory) const noexcept { LocalFree(memory); }
    };
    std::unique_ptr<void, LocalFreer> descriptor_;
    SECURITY_ATTRIBUTES attributes_{};
};

// The string form ("S-1-5-21-…") of this process's user, for a descriptor that names the user.
std::wstring ThisUserSid();

}  // namespace Ravenquill::Core
