#pragma once
// Security descriptors made from their text in the system's descriptor language, and the one for
// what only administrators may change (admin_only_security.h): the folders and files of a
// per-machine installation, the clean-up helper's folder. Windows builds only.
#include <windows.h>

#include <memory>

#include "admin_only_security.h"

namespace Ravenquill {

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

// The security attributes of AdministratorsOnlySddl, made once for the process; null when the
// system cannot make them, and then the caller refuses to create rather than inherit.
SECURITY_ATTRIBUTES* AdministratorsOnlySecurity();

// Whether an entry of the folder's permissions lets everyone, authenticated users, users or
// interactive users add, change or delete what is in it. False when the permissions cannot be read.
bool StandardUsersMayWrite(const wchar_t* folder);

}  // namespace Ravenquill
