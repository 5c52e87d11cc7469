#pragma once
// A security descriptor made from its text in the system's descriptor language, for the
// SECURITY_ATTRIBUTES of a new object. Windows builds only.
#include <windows.h>

#include <memory>

#include "admin_only_security.h"

namespace Ravenquill::Core {

class SecurityFromText {
public:
    // Fails with the system's error for text it cannot read.
    explicit SecurityFromText(const wchar_t* sddl);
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

}  // namespace Ravenquill::Core
