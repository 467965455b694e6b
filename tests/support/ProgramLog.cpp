#include "ProgramLog.h"
#include "core/Log.h"
#include "core/Options.h"

namespace Linkora::Test
{
bool openProgramLog (const ScopedDataHome& home)
{
    Options::deleteInstance();
    auto* options = Options::getInstance();
    options->setBoolOption ("disable-log-file-encryption", true, OptionSource::CommandLine);
    options->setBoolOption ("exit-on-detach", false, OptionSource::CommandLine);
    // A document named by the option is never downloaded: the download thread ends at once.
    options->setStringOption ("config-file", "absent.xml", OptionSource::CommandLine);
    options->applyLogLevels();
    home.getDataFolder().createDirectory();
    initLog (home.getDataFolder().getChildFile ("linkora.log").getFullPathName().toStdString(), {});
    return openLog();
}
} // namespace Linkora::Test
