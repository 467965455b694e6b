#pragma once

// What the shoe-sensor record tests share: a fresh data folder with its log and state store,
// and the band's workout document written the way the band writes it.

#include "LoggedDataHomeTest.h"

namespace Linkora::Test
{
class ShoeSensorTest : public LoggedDataHomeTest
{
protected:
    juce::File storeFile() const { return dataHome.getDataFolder().getChildFile ("linkora.dat"); }
    bool logged (const juce::String& text) const { return logText().contains (text); }

    /** The store file as it is on disk now (null when it is missing or not XML). */
    std::unique_ptr<juce::XmlElement> storeOnDisk() const { return juce::parseXML (storeFile()); }

    /** The band's document of one workout; empty texts leave their element out. */
    static juce::String workoutDocument (const juce::String& start, const juce::String& distance, const juce::String& walkBegin,
                                         const juce::String& walkEnd, const juce::String& runBegin = "0",
                                         const juce::String& runEnd = "0")
    {
        auto element = [] (const char* tag, const juce::String& text) {
            return text.isEmpty() ? juce::String() : "<" + juce::String (tag) + ">" + text + "</" + tag + ">";
        };
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sportsData><runSummary>" + element ("distance", distance)
               + "<stepCounts>" + element ("walkBegin", walkBegin) + element ("walkEnd", walkEnd)
               + element ("runBegin", runBegin) + element ("runEnd", runEnd)
               + "</stepCounts></runSummary><userInfo><empedID>0001A2B3</empedID></userInfo>"
               + element ("startTime", start) + "</sportsData>";
    }
};
} // namespace Linkora::Test
