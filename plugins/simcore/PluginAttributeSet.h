#pragma once

// The attribute set a simulated plug-in publishes about itself. Its "plugin.libcurl.version"
// (the system libcurl's version, as a plug-in built on libcurl reports it) is looked up at the
// set's first read: loading libcurl and the libraries it brings takes longer than everything
// else the plug-in does at its open, and the program rarely asks.

#include "vorn/VornAttributeSet.h"

#include <mutex>

namespace VornSim
{
class PluginAttributeSet final : public VornPluginCommon::VornAttributeSet
{
public:
    PluginAttributeSet() = default;

    VornDataType getAttributeType (const char* name) override;
    VornResultType getAttributeValue (const char* name, VornAttributeValue_I** out) override;
    VornResultType getAttributeAsBoolean (const char* name, bool* out) override;
    VornResultType getAttributeAsSInteger (const char* name, int* out) override;
    VornResultType getAttributeAsS64Integer (const char* name, int64_t* out) override;
    VornResultType getAttributeAsUInteger (const char* name, unsigned int* out) override;
    VornResultType getAttributeAsReal (const char* name, double* out) override;
    unsigned int getAttributeCount() override;
    VornResultType getAttributeIterator (VornObjectIterator_I<VornAttribute_I>** out) override;
    VornResultType getAttributeSubset (const char* text, VornAttributeSet_I** out) override;

private:
    ~PluginAttributeSet() override = default;

    /** Adds the libcurl version once, before the first read; left out when libcurl cannot
        be loaded. */
    void completeOnce();

    std::once_flag m_completed;
};
} // namespace VornSim
