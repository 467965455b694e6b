#include "StateStore.h"
#include "DataFolder.h"
#include "FileReplacement.h"
#include "OutsideXml.h"

namespace Linkora
{
namespace
{
std::unique_ptr<StateStore> instance;
constexpr const char* rootName = "linkora";
} // namespace

StateStore* StateStore::getInstance()
{
    if (instance == nullptr)
        instance.reset (new StateStore());
    return instance.get();
}

void StateStore::deleteInstance()
{
    instance.reset();
}

StateStore::StateStore()
    : m_file (juce::File::getCurrentWorkingDirectory().getChildFile (getAppDataDirectory() + "linkora.dat"))
{
    // A run killed while saving leaves its temporary beside the file; nothing else would remove it.
    removeStaleTemporaries (m_file);
    if (m_file.existsAsFile())
        m_root = parseOutsideXmlFile (m_file);
    // A missing or broken file starts a new, empty document.
    if (m_root == nullptr)
        m_root = std::make_unique<juce::XmlElement> (rootName);
}

bool StateStore::save()
{
    const juce::ScopedLock lock (m_lock);
    auto format = juce::XmlElement::TextFormat().withoutHeader();
    format.lineWrapLength = 60;
    format.newLineChars = "\n";
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n" + m_root->toString (format);

    return replaceFileContents (m_file, text);
}
} // namespace Linkora
