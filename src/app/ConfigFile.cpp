/*
 * Keeps the single ConfigFile of the process: the first getInstance builds it, deleteInstance
 * destroys it, and a later getInstance builds a new one.
 */
#include "ConfigFile.h"

#include <memory>

namespace Linkora
{
namespace
{
std::unique_ptr<ConfigFile> instance;
} // namespace

ConfigFile* ConfigFile::getInstance()
{
    if (instance == nullptr)
        instance.reset (new ConfigFile());
    return instance.get();
}

bool ConfigFile::exists() { return instance != nullptr; }

void ConfigFile::deleteInstance() { instance.reset(); }

juce::String resolveTimeZoneId()
{
    return {};
}
} // namespace Linkora
