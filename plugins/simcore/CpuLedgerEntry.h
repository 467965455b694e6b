#pragma once

// The processor time the simulator spends, kept apart from the program's: the plug-ins run
// inside the program's process, and a synchronous command runs on the program's own thread,
// so neither the process's figures nor its threads' tell the two apart. Only when
// LINKORA_SIM_CPU_LOG names a file (a benchmark's): each measured piece of work appends its
// thread-CPU nanoseconds there as one line; otherwise an entry costs one test.

namespace VornSim
{
/** Measures the calling thread's processor time from construction to destruction, unless
    an entry further out on the same thread already does. */
class CpuLedgerEntry
{
public:
    CpuLedgerEntry();
    ~CpuLedgerEntry();

private:
    long long m_startNs = -1;  // -1: not measuring

    CpuLedgerEntry (const CpuLedgerEntry&) = delete;
    CpuLedgerEntry& operator= (const CpuLedgerEntry&) = delete;
};
} // namespace VornSim
