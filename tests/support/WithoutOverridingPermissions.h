#pragma once
// The superuser writes into read-only files and folders, so a test of what a read-only file
// does would prove nothing when the tests run as root (as CI does). While this object lives, the
// calling thread gives up the capabilities that pass over file permissions, and the permission
// bits hold for it as for any user; they are taken back when it goes. Nothing changes for a
// process that does not hold them.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class WithoutOverridingPermissions
{
public:
    WithoutOverridingPermissions()
    {
        if (syscall(SYS_capget, &header, saved) != 0) return;
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered = syscall(SYS_capset, &header, reduced) == 0;
    }
    ~WithoutOverridingPermissions()
    {
        if (lowered) syscall(SYS_capset, &header, saved);
    }
    WithoutOverridingPermissions(const WithoutOverridingPermissions &) = delete;
    WithoutOverridingPermissions &operator=(const WithoutOverridingPermissions &) = delete;

private:
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2] {};
    bool lowered = false;
};
