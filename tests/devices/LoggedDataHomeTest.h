#pragma once

// A test in a fresh data folder with the program's log open there (debug lines in clear), the
// options at their defaults and no state store left behind.

#include "TestSupport.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/StateStore.h"

namespace Linkora::Test
{
class LoggedDataHomeTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        Options::deleteInstance();
        Options::getInstance()->setBoolOption ("disable-log-file-encryption", true, OptionSource::CommandLine);
        Options::getInstance()->applyLogLevels();
        dataHome.getDataFolder().createDirectory();
        initLog (logFile().getFullPathName().toStdString(), {});
        openLog();
    }

    void TearDown() override
    {
        StateStore::deleteInstance();
        closeLog();
        Options::deleteInstance();
    }

    juce::File logFile() const { return dataHome.getDataFolder().getChildFile ("linkora.log"); }
    juce::String logText() const { return logFile().loadFileAsString(); }
};
} // namespace Linkora::Test
