/*
 * Tests an XML document that is kept in memory as a singleton and saved to linkora.dat in the data
 * folder. The first getInstance() reads the file, edits go to the tree under getRoot(), and save()
 * writes the tree back; deleteInstance() followed by getInstance() plays a restart. A file that
 * was read but is not valid XML is moved aside and a new one may be saved, whereas a file that
 * could not be read stays in place and save() refuses. The last test kills a saving child process
 * to show that the file on disk holds one complete document.
 */
#include "LogTestSupport.h"
#include "OddFiles.h"
#include "WithoutPermissionOverride.h"
#include "core/FileReplacement.h"
#include "core/StateStore.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Linkora::Test
{
class StateStoreTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        open();
    }

    void TearDown() override
    {
        // The store goes before the log and the data folder of the base class are taken down. It
        // is also a singleton, so without this the next test would get this test's document.
        StateStore::deleteInstance();
        LogTest::TearDown();
    }

    /** Unlike replaceWithData, keeps an empty file rather than deleting it. */
    static bool writeExactly (const juce::File& file, const std::string& bytes)
    {
        // FileOutputStream appends to a file that exists, so the old one has to go first.
        // deleteFile() also succeeds when there is nothing to delete.
        if (! file.deleteFile())
            return false;
        juce::FileOutputStream out (file);
        if (out.failedToOpen())
            return false;
        out.write (bytes.data(), bytes.size());
        out.flush();
        // The size is compared too, so that a short write is not taken for the intended content.
        return out.getStatus().wasOk() && file.getSize() == static_cast<juce::int64> (bytes.size());
    }

    bool isLogged (const juce::String& text) const
    {
        const auto lines = messageLines();
        return std::any_of (lines.begin(), lines.end(), [&] (const std::string& line) { return juce::String (line).contains (text); });
    }

    juce::File storeFile() const { return dataHome.getDataFolder().getChildFile ("linkora.dat"); }
};

TEST_F (StateStoreTest, AnythingButARegularFileInItsPlaceIsLeftThereAndNeverSavedOver)
{
    for (const auto& odd : oddFiles())
    {
        SCOPED_TRACE (odd.name);
        placeOddFile (storeFile(), odd);
        StateStore* store = nullptr;
        // The first getInstance() does the reading, which could block on a special file, hence the
        // time limit.
        ASSERT_TRUE (finishesInTime ([&] { store = StateStore::getInstance(); }, storeFile())) << "reading the store blocked";
        EXPECT_EQ (store->getRoot().getTagName(), "linkora");
        EXPECT_EQ (store->getRoot().getNumChildElements(), 0);
        EXPECT_TRUE (isLogged (storeFile().getFullPathName() + " not read: it is " + odd.logged));
        EXPECT_EQ (store->getKeptAsideFile(), juce::File()) << "nothing was read that could be kept aside";

        // Gives the document content worth saving, so the refusal below is not merely a save with
        // nothing to do.
        store->getRoot().createNewChildElement ("record");
        EXPECT_FALSE (store->save());
        EXPECT_TRUE (isLogged (storeFile().getFullPathName() + " not written: it is " + odd.logged));
        EXPECT_TRUE (oddFileIsInPlace (storeFile(), odd));

        // The next round needs a store that reads again; the present one would go on with this
        // round's document.
        StateStore::deleteInstance();
        ASSERT_TRUE (storeFile().deleteRecursively (false));
    }
}

TEST_F (StateStoreTest, AFileThatCannotBeReadIsSaidSoLeftInPlaceAndNeverSavedOver)
{
    const std::string valid = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<linkora><dalrit serial=\"DR-7\"/></linkora>\n";
    struct Case
    {
        const char* name;
        // Returns false if the file could not be set up, so a failed preparation is not mistaken
        // for a result of the store.
        std::function<bool()> place;   // puts the unreadable store in place
        const char* logged;            // why it was not read
    };
    // Mode 0200 lets the owner write but not read, so only the reading fails. The link in the
    // second case points to the process's own memory, whose first address is not mapped, and so
    // gives a read error without a damaged disk.
    const Case cases[] = {
        { "no read permission",
          [&] { return writeExactly (storeFile(), valid) && ::chmod (storeFile().getFullPathName().toRawUTF8(), 0200) == 0; },
          "unreadable: Permission denied" },
        // The system's answer to a read of memory that is not there: an input/output error.
        { "an input/output error", [&] { return ::symlink ("/proc/self/mem", storeFile().getFullPathName().toRawUTF8()) == 0; },
          "unreadable: Input/output error" },
    };
    dataHome.getDataFolder().createDirectory();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.place());
        struct stat before {};
        // lstat looks at the link itself and not at its target, so the comparison further down
        // notices when the link is replaced.
        ASSERT_EQ (::lstat (storeFile().getFullPathName().toRawUTF8(), &before), 0);
        StateStore* store = nullptr;
        {
            // A process with root's rights reads a file whatever its mode, so the override is
            // given up for the reading. It is back before save(), which shows that the refusal is
            // the store's own decision and not a lack of rights.
            const WithoutPermissionOverride heldToPermissions;
            store = StateStore::getInstance();
        }
        EXPECT_EQ (store->getRoot().getNumChildElements(), 0);
        EXPECT_TRUE (isLogged (storeFile().getFullPathName() + " not read: it is " + c.logged
                               + "; started an empty document and will not save over the file"));
        // The two failures must stay apart in the log: unreadable means the content is unknown,
        // broken means it was read and is not XML.
        EXPECT_FALSE (isLogged ("could not be read as an XML document")) << "a file that could not be read was called broken";
        EXPECT_EQ (store->getKeptAsideFile(), juce::File()) << "it was moved aside";

        store->getRoot().createNewChildElement ("record");
        EXPECT_FALSE (store->save());
        EXPECT_TRUE (isLogged (storeFile().getFullPathName() + " not saved: it could not be read at start-up and is left as it was"));
        struct stat after {};
        ASSERT_EQ (::lstat (storeFile().getFullPathName().toRawUTF8(), &after), 0) << "it is no longer in its place";
        // A save that writes a temporary and renames it would give the name a new inode. Size and
        // time of change would also show writing in place.
        EXPECT_EQ (after.st_ino, before.st_ino) << "it was saved over";
        EXPECT_EQ (after.st_size, before.st_size);
        EXPECT_EQ (after.st_mtime, before.st_mtime);
        // The pattern matches the store itself and anything whose name begins with it, so 1 leaves
        // no room for a copy.
        EXPECT_EQ (dataHome.getDataFolder().getNumberOfChildFiles (juce::File::findFiles, "linkora.dat*"), 1) << "a copy or temporary was left";

        StateStore::deleteInstance();
        ASSERT_TRUE (storeFile().deleteFile());
    }
}

TEST_F (StateStoreTest, WithoutAFileTheDocumentIsAnEmptyRootAndSavingWritesIt)
{
    auto* store = StateStore::getInstance();
    EXPECT_EQ (store->getRoot().getTagName(), "linkora");
    EXPECT_EQ (store->getRoot().getNumChildElements(), 0);
    ASSERT_TRUE (store->save());

    const juce::String text = storeFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Parses the text independently of the store, so a mistake shared by its reading and writing
    // cannot hide.
    auto parsed = juce::XmlDocument::parse (text);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), "linkora");
    EXPECT_EQ (parsed->getNumChildElements(), 0);
}

TEST_F (StateStoreTest, EditsSurviveARestart)
{
    {
        auto* store = StateStore::getInstance();
        // The lock is held over both the edit and the save, so no other thread sees or saves half
        // an edit. The scope ends before deleteInstance(), because the lock must be released
        // before the store is destroyed.
        const juce::ScopedLock lock (store->getLock());
        auto* dalrit = store->getRoot().createNewChildElement ("dalrit");
        dalrit->setAttribute ("serial", "DR-0042");
        ASSERT_TRUE (store->save());
    }
    // Without this getInstance() would return the document in memory, and the test would say
    // nothing about the file.
    StateStore::deleteInstance();
    auto* reloaded = StateStore::getInstance();
    ASSERT_NE (reloaded->getRoot().getChildByName ("dalrit"), nullptr);
    EXPECT_EQ (reloaded->getRoot().getChildByName ("dalrit")->getStringAttribute ("serial"), "DR-0042");
}

TEST_F (StateStoreTest, StartUpRemovesTemporariesAKilledSaveLeft)
{
    dataHome.getDataFolder().createDirectory();
    storeFile().replaceWithText ("<linkora><kept/></linkora>");
    // The first leftover takes its name from the function that names temporaries now, the second
    // has a fixed name of another form. Both hold half a document, and both must go.
    const juce::File leftover = makeTemporarySibling (storeFile());
    ASSERT_TRUE (leftover.replaceWithText ("<linkora><ha"));
    const juce::File earlierLeftover = dataHome.getDataFolder().getChildFile ("linkora_temp3c0ffee.dat");
    ASSERT_TRUE (earlierLeftover.replaceWithText ("<linkora><ha"));

    auto* store = StateStore::getInstance();
    // The store's own file is not a leftover: its content has to come through the clean-up.
    EXPECT_NE (store->getRoot().getChildByName ("kept"), nullptr);
    EXPECT_FALSE (leftover.exists());
    EXPECT_FALSE (earlierLeftover.exists());
}

/** A document that tells its generation at the root and in every record; the records carry
    enough text that a save is long enough to be caught half-way. */
void fillDocument (juce::XmlElement& root, int generation)
{
    // Removes the old records first, so that filling the same root again gives 400 records and not
    // 800.
    root.deleteAllChildElements();
    root.setAttribute ("generation", generation);
    // 12 characters repeated 40 times make 480 for each record, so 400 records carry about 192000
    // characters of text.
    const juce::String filler = juce::String::repeatedString ("calibration ", 40);
    for (int i = 0; i < 400; ++i)
    {
        auto* record = root.createNewChildElement ("record");
        record->setAttribute ("index", i);
        record->setAttribute ("generation", generation);
        record->addTextElement (filler + juce::String (generation));
    }
}

// Builds what a complete save of this generation must contain, by the same function that filled
// the store.
std::unique_ptr<juce::XmlElement> expectedDocument (int generation)
{
    auto root = std::make_unique<juce::XmlElement> ("linkora");
    fillDocument (*root, generation);
    return root;
}

TEST_F (StateStoreTest, ABrokenFileIsKeptAsideLoggedAndNotSavedOver)
{
    // Not XML; cut short as by a crash of a version that wrote in place; empty; a text the
    // XML parser would never get through; texts that would take it past the end of its stack.
    std::string deep = "<linkora>";
    // 40000 elements are opened inside each other and none is closed. A parser that calls itself
    // for each level would need as many nested calls.
    for (int i = 0; i < 40000; ++i)
        deep += "<dalrit>";
    const std::string broken[] = { "this is not XML <<<", "<linkora><dalrit serial=\"DR-1\"><ha", "",
                                   "<linkora><?pi?>text</linkora>",
                                   "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"&&x;\">]><a>&x;</a>", deep };
    std::vector<juce::File> kept;
    for (const auto& text : broken)
    {
        SCOPED_TRACE (text.substr (0, 80));
        // Ends the store of the round before, so that the getInstance() below reads the text just
        // written.
        StateStore::deleteInstance();
        ASSERT_TRUE (writeExactly (storeFile(), text));
        auto* store = StateStore::getInstance();
        EXPECT_EQ (store->getRoot().getTagName(), "linkora");
        EXPECT_EQ (store->getRoot().getNumChildElements(), 0);

        const juce::File aside = store->getKeptAsideFile();
        ASSERT_TRUE (aside.existsAsFile());
        EXPECT_EQ (aside.getParentDirectory(), storeFile().getParentDirectory());
        EXPECT_TRUE (aside.getFileName().startsWith ("linkora.dat.broken-")) << aside.getFileName();
        // Several rounds can fall within one second, so a name made from the time alone would
        // occur twice and overwrite a file kept earlier.
        EXPECT_EQ (std::find (kept.begin(), kept.end(), aside), kept.end()) << "an earlier broken file's name was reused";
        kept.push_back (aside);
        EXPECT_TRUE (isLogged (aside.getFullPathName())) << "the log does not say where the broken file went";

        // Saving is allowed here, unlike after a file that could not be read, because the broken
        // content is already kept under another name.
        ASSERT_TRUE (store->save());
        EXPECT_NE (juce::XmlDocument::parse (storeFile()), nullptr);
    }
    // Every broken file is still there, byte for byte, after the saves that followed it.
    for (size_t i = 0; i < kept.size(); ++i)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (kept[i].loadFileAsData (bytes)) << kept[i].getFullPathName();
        EXPECT_EQ (bytes.toString().toStdString(), broken[i]) << kept[i].getFullPathName();
    }
}

TEST_F (StateStoreTest, AFileKeptAsideEarlierIsNeverReplacedByAnotherBrokenFile)
{
    // Files that already carry the names this start-up would choose (this second and the next).
    const juce::Time now = juce::Time::getCurrentTime();
    std::vector<juce::File> earlier;
    // Three seconds are covered because the clock may move on between here and the start of the
    // store. With these names taken, the store has to find another one.
    for (int seconds = 0; seconds <= 2; ++seconds)
    {
        const juce::Time when = now + juce::RelativeTime::seconds (seconds);
        earlier.push_back (storeFile().getSiblingFile ("linkora.dat.broken-" + when.formatted ("%Y%m%d-%H%M%S")));
        ASSERT_TRUE (earlier.back().replaceWithText ("kept earlier"));
    }
    ASSERT_TRUE (storeFile().replaceWithText ("broken now <"));

    auto* store = StateStore::getInstance();
    ASSERT_TRUE (store->getKeptAsideFile().existsAsFile());
    // The new broken text must be kept as well; sparing the earlier files by dropping this one
    // would not do.
    EXPECT_EQ (store->getKeptAsideFile().loadFileAsString(), "broken now <");
    for (const auto& file : earlier)
        EXPECT_EQ (file.loadFileAsString(), "kept earlier") << file.getFileName();
}

TEST_F (StateStoreTest, AGoodFileIsNeitherMovedNorLogged)
{
    ASSERT_TRUE (storeFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<linkora><dalrit/></linkora>"));
    auto* store = StateStore::getInstance();
    EXPECT_NE (store->getRoot().getChildByName ("dalrit"), nullptr);
    EXPECT_EQ (store->getKeptAsideFile(), juce::File());
    // Looks in the folder too, so that a copy would be noticed even if the store did not report
    // it.
    EXPECT_EQ (storeFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "linkora.dat.broken-*").size(), 0);
}

TEST_F (StateStoreTest, AProgramKilledWhileSavingLeavesTheOldOrTheNewDocument)
{
    auto* store = StateStore::getInstance();
    fillDocument (store->getRoot(), 0);
    ASSERT_TRUE (store->save());
    // Ends the parent's store before the fork. A child that inherited it would not load the file
    // itself.
    StateStore::deleteInstance();

    // The fixed seed repeats the same choices and delays, though the exact point of each kill
    // still depends on the scheduler.
    juce::Random random (0x5ca1ab1e);
    for (int round = 1; round <= 8; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto before = juce::XmlDocument::parse (storeFile());
        ASSERT_NE (before, nullptr);
        // Taken from the file and not from the round number, because an earlier kill may have come
        // before that round's first save was complete.
        const int oldGeneration = before->getIntAttribute ("generation");

        int ready[2];
        // Through the pipe the child tells the parent that its first save is done.
        ASSERT_EQ (::pipe (ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            // The child only loads, edits and saves, over and over, until it is killed.
            ::close (ready[0]);
            auto* own = StateStore::getInstance();
            fillDocument (own->getRoot(), round);
            const char started = 1;
            bool told = false;
            for (;;)
            {
                own->save();
                // Sent once after the first save; if the write did not succeed, the next turn
                // tries again.
                if (! told)
                    told = ::write (ready[1], &started, 1) == 1;
            }
        }
        ::close (ready[1]);
        // Kill it at an unforeseeable point of some later save, or of the first one.
        char started = 0;
        // About half the rounds wait for a complete save, so the kill meets a later one. The
        // others go straight to a delay of less than 20 milliseconds and may hit the first save,
        // or come before it, which leaves the old generation.
        if (random.nextBool())
        {
            // Blocks until the byte arrives. The parent has closed its own writing end, so if the
            // child died early the read would return 0 and not hang.
            EXPECT_EQ (::read (ready[0], &started, 1), 1);
        }
        ::usleep (static_cast<useconds_t> (random.nextInt (20000)));
        ASSERT_EQ (::kill (child, SIGKILL), 0);
        int status = 0;
        // Waits until the child is really gone, so nothing is still writing when the file is
        // examined.
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        // Only now: a child still writing to a closed pipe would die of SIGPIPE instead.
        ::close (ready[0]);
        ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << "the saving child ended by itself";

        auto after = juce::XmlDocument::parse (storeFile());
        ASSERT_NE (after, nullptr) << "a kill left a broken file";
        // A missing attribute gives -1, which is neither the old nor the new generation and so
        // fails the next check.
        const int generation = after->getIntAttribute ("generation", -1);
        EXPECT_TRUE (generation == oldGeneration || generation == round) << "generation " << generation;
        // Every record carries the generation too, so a file mixed from two saves would differ.
        // The argument false means that the order of attributes counts as well.
        EXPECT_TRUE (after->isEquivalentTo (expectedDocument (generation).get(), false)) << "a mixed or partial document";

        // The next start-up reads it and clears what the kill left behind.
        auto* reloaded = StateStore::getInstance();
        EXPECT_EQ (reloaded->getRoot().getIntAttribute ("generation", -1), generation);
        // The file left by the kill must be taken as good, not moved aside as broken.
        EXPECT_EQ (reloaded->getKeptAsideFile(), juce::File());
        EXPECT_EQ (storeFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*linkora.dat*").size(), 1);
        // As before the first round, the parent must hold no store when the next child is forked.
        StateStore::deleteInstance();
    }
}
} // namespace Linkora::Test
