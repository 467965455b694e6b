#include "CpuLedgerEntry.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace VornSim
{
namespace
{
/** The ledger file, opened once per library; -1 when none is asked for. */
int ledgerFd()
{
    static const int fd = [] {
        const char* path = std::getenv ("LINKORA_SIM_CPU_LOG");
        return path != nullptr && *path != '\0' ? ::open (path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
    }();
    return fd;
}

long long threadCpuNs()
{
    timespec now {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (long long) now.tv_sec * 1000000000LL + now.tv_nsec;
}

thread_local bool t_measuring = false;
} // namespace

CpuLedgerEntry::CpuLedgerEntry()
{
    // The ledger first: without one the library's thread-local flag is never touched, so a
    // thread that only passes through here allocates no TLS block of a dlopen'd library (the
    // leak checker's scan of such blocks has crashed at exit).
    if (ledgerFd() < 0 || t_measuring)
        return;
    t_measuring = true;
    m_startNs = threadCpuNs();
}

CpuLedgerEntry::~CpuLedgerEntry()
{
    if (m_startNs < 0)
        return;
    t_measuring = false;
    char line[32];
    // One write of one line: appends from several threads and libraries never interleave.
    const int length = std::snprintf (line, sizeof (line), "%lld\n", threadCpuNs() - m_startNs);
    if (length > 0)
        [[maybe_unused]] const auto written = ::write (ledgerFd(), line, (size_t) length);
}
} // namespace VornSim
