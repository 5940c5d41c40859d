/*
 * Runs body in a forked child under a seccomp filter that makes one kind of write fail, and
 * returns the child's exit status.
 */
#include "FailingFrontWrite.h"

#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace korva::testing {

int withFailingFrontWrite(qsizetype size, const std::function<int()> &body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Every call passes except a pwrite64 at offset 0 whose size equals size's low 32 bits,
        // which fails with EIO; any comparison that fails jumps to the final ALLOW.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 0, 7),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[3])),       // offset, low half
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 5),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[3]) + 4),   // offset, high half
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),       // size
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(size), 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program{sizeof filter / sizeof filter[0], filter};
        // Without no-new-privileges an unprivileged process cannot load a filter; if either call
        // fails, the child exits with 77 and body never runs.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(77);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    // The result is -1 for a failed fork or wait or for a child ended by a signal.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace korva::testing
