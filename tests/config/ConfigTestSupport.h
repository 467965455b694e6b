#pragma once

// Support for the configuration tests: an isolated data folder with a readable log, a
// built-in document the test chooses, small documents written by the test and a fake device.

#include "TestSupport.h"
#include "core/ConfigFile.h"
#include "core/Log.h"
#include "core/Options.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace Linkora::Test
{
/** Wraps the per-version records of a test document: `records` is the inside of the
    "application" element, `rest` follows "applications" (devices, zones). */
juce::String makeDocument (int revision, const juce::String& records, const juce::String& rest = {},
                           const juce::String& version = "test");

/** One "appVersion" record for every version ("*") with a displayed version that names it. */
juce::String makeDefaultRecord (const juce::String& name, const juce::String& content = {});

/** A fresh data folder, options and log (debug lines unencrypted) per test; the embedded
    built-in document is put back and the configuration deleted afterwards. */
class ConfigTest : public DataHomeTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Serves `text` as the built-in document for the rest of the test. */
    void setBuiltIn (const juce::String& text);
    /** Writes a file into the data folder. */
    juce::File writeDataFile (const juce::String& name, const juce::String& text);
    /** The configuration of a document named by the option "config-file". */
    ConfigFile& load (const juce::String& document);
    /** The log written so far. */
    juce::String logText() const { return m_logFile.loadFileAsString(); }

private:
    juce::File m_logFile;
    juce::MemoryBlock m_builtIn;
    const void* m_originalData = nullptr;
    size_t m_originalSize = 0;
};

/** A device with the facts and attributes a test gives it. */
class FakeDevice : public ConfigDevice
{
public:
    explicit FakeDevice (const juce::String& kind, const juce::String& mainVersion = "V1.0") : kindName (kind)
    {
        versions["main"] = mainVersion;
    }

    juce::String getKindName() const override { return kindName; }
    juce::String getFirmwareVersion (const juce::String& type, int index) const override
    {
        const auto it = versions.find ((type + ":" + juce::String (index)).toStdString());
        if (it != versions.end())
            return it->second;
        const auto plain = versions.find (type.toStdString());
        return index < 0 && plain != versions.end() ? plain->second : juce::String ("-1");
    }
    bool hasImageType (const juce::String& type) const override
    {
        for (const auto& entry : versions)
            if (juce::String (entry.first).upToFirstOccurrenceOf (":", false, false) == type)
                return true;
        return false;
    }
    juce::String getUserDisplayName() const override { return userName; }
    bool hasSeenFirstUseWizard() const override { return seenWizard; }
    unsigned int getGpsPatchStatus() const override { return gpsStatus; }
    unsigned int getGpsPatchCrc() const override { return gpsCrc; }
    bool getSensorFields (unsigned int& present, unsigned int& ready) const override
    {
        present = sensorsPresent;
        ready = sensorsReady;
        return isCharger;
    }
    AttributeType getAttributeType (const juce::String& key) const override
    {
        const auto it = attributeTypes.find (key.toStdString());
        return it != attributeTypes.end() ? it->second : AttributeType::other;
    }
    void setTextAttribute (const juce::String& k, const juce::String& v) override { written[k.toStdString()] = "text:" + v; }
    void setBooleanAttribute (const juce::String& k, bool v) override { written[k.toStdString()] = v ? "bool:1" : "bool:0"; }
    void setSignedAttribute (const juce::String& k, int v) override { written[k.toStdString()] = "int:" + juce::String (v); }
    void setUnsignedAttribute (const juce::String& k, unsigned int v) override { written[k.toStdString()] = "uint:" + juce::String (v); }
    void setRealAttribute (const juce::String& k, double v) override { written[k.toStdString()] = "real:" + juce::String (v); }

    juce::String kindName;
    std::map<std::string, juce::String> versions;  // "type" (own) or "type:index"
    juce::String userName;
    bool seenWizard = false;
    unsigned int gpsStatus = 0, gpsCrc = 0;
    bool isCharger = false;
    unsigned int sensorsPresent = 0, sensorsReady = 0;
    std::map<std::string, AttributeType> attributeTypes;
    std::map<std::string, juce::String> written;
};

/** The hex text of a digest. */
juce::String toHex (const juce::MemoryBlock& digest);
} // namespace Linkora::Test
