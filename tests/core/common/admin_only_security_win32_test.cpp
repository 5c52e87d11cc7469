// What the program asks of the system for what only administrators may change: the descriptor made
// from its text, read back ACE by ACE. (The test platform stores no such permissions on files, and
// enforces none between its processes: what is asked is what can be checked here.)
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "core/common/admin_only_security_win32.h"

namespace Ravenquill {
namespace {

std::vector<unsigned char> WellKnown(WELL_KNOWN_SID_TYPE type) {
    DWORD size = SECURITY_MAX_SID_SIZE;
    std::vector<unsigned char> sid(size);
    EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid.data(), &size));
    return sid;
}

TEST(AdminOnlySecurityWin32Test, AdministratorsAndSystemMayChangeItUsersReadAndRunItNothingIsInherited) {
    SecurityFromText security(AdministratorsOnlySddl);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(security.Descriptor(), &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the parent's permissions would be inherited";
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(security.Descriptor(), &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl != nullptr);

    const struct {
        WELL_KNOWN_SID_TYPE Who;
        ACCESS_MASK Rights;
    } expected[] = {
        {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
        {WinLocalSystemSid, FILE_ALL_ACCESS},
        {WinBuiltinUsersSid, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE},
    };
    ASSERT_EQ(dacl->AceCount, std::size(expected));
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &ace));
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << i;
        // Whatever is made inside gets the same.
        EXPECT_EQ(allowed->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) << i;
        EXPECT_EQ(allowed->Mask, expected[i].Rights) << i;
        std::vector<unsigned char> who = WellKnown(expected[i].Who);
        EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart), who.data())) << i;
    }
}

}  // namespace
}  // namespace Ravenquill
