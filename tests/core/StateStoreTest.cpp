#include "TestSupport.h"
#include "core/FileReplacement.h"
#include "core/StateStore.h"

namespace Linkora::Test
{
class StateStoreTest : public DataHomeTest
{
protected:
    void TearDown() override { StateStore::deleteInstance(); }

    juce::File storeFile() const { return dataHome.getDataFolder().getChildFile ("linkora.dat"); }
};

TEST_F (StateStoreTest, WithoutAFileTheDocumentIsAnEmptyRootAndSavingWritesIt)
{
    auto* store = StateStore::getInstance();
    EXPECT_EQ (store->getRoot().getTagName(), "linkora");
    EXPECT_EQ (store->getRoot().getNumChildElements(), 0);
    ASSERT_TRUE (store->save());

    const juce::String text = storeFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    auto parsed = juce::XmlDocument::parse (text);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), "linkora");
    EXPECT_EQ (parsed->getNumChildElements(), 0);
}

TEST_F (StateStoreTest, EditsSurviveARestart)
{
    {
        auto* store = StateStore::getInstance();
        const juce::ScopedLock lock (store->getLock());
        auto* dalrit = store->getRoot().createNewChildElement ("dalrit");
        dalrit->setAttribute ("serial", "DR-0042");
        ASSERT_TRUE (store->save());
    }
    StateStore::deleteInstance();
    auto* reloaded = StateStore::getInstance();
    ASSERT_NE (reloaded->getRoot().getChildByName ("dalrit"), nullptr);
    EXPECT_EQ (reloaded->getRoot().getChildByName ("dalrit")->getStringAttribute ("serial"), "DR-0042");
}

TEST_F (StateStoreTest, StartUpRemovesTemporariesAKilledSaveLeft)
{
    dataHome.getDataFolder().createDirectory();
    storeFile().replaceWithText ("<linkora><kept/></linkora>");
    const juce::File leftover = makeTemporarySibling (storeFile());
    ASSERT_TRUE (leftover.replaceWithText ("<linkora><ha"));
    const juce::File earlierLeftover = dataHome.getDataFolder().getChildFile ("linkora_temp3c0ffee.dat");
    ASSERT_TRUE (earlierLeftover.replaceWithText ("<linkora><ha"));

    auto* store = StateStore::getInstance();
    EXPECT_NE (store->getRoot().getChildByName ("kept"), nullptr);
    EXPECT_FALSE (leftover.exists());
    EXPECT_FALSE (earlierLeftover.exists());
}

TEST_F (StateStoreTest, ABrokenFileIsIgnoredAndReplacedOnSave)
{
    // Not XML; a text the XML parser would never get through.
    const char* const broken[] = { "this is not XML <<<", "<linkora><?pi?>text</linkora>" };
    for (const char* text : broken)
    {
        SCOPED_TRACE (text);
        dataHome.getDataFolder().createDirectory();
        storeFile().replaceWithData (text, strlen (text));
        StateStore::deleteInstance();
        auto* store = StateStore::getInstance();
        EXPECT_EQ (store->getRoot().getNumChildElements(), 0);
        ASSERT_TRUE (store->save());
        EXPECT_NE (juce::XmlDocument::parse (storeFile()), nullptr);
    }
}
} // namespace Linkora::Test
