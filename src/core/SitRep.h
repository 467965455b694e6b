#pragma once

#include "WebException.h"
#include <juce_core/juce_core.h>
#include <memory>

namespace Linkora
{
class Device;

/**
    A situation report: the record of a failure or notice that the controller and the
    devices post for the main window. Copies are deep: a copy owns its own block and web
    exception.
*/
class SitRep
{
public:
    enum Realm
    {
        realmUnknown = 0,    // never valid in a constructed report
        realmDeviceFlow = 1, // a failure of the device flow
        realmWeb = 2         // a web failure made from a web exception alone
    };

    /** Two flags and three texts for the screen that shows the report. */
    struct Block
    {
        bool flag1 = false;
        bool flag2 = false;
        juce::String text1, text2, text3;
    };

    /** An empty holder to copy into. */
    SitRep() = default;

    /** A report built with texts; the device's class name is taken when there is a device. */
    SitRep (int realm, const juce::String& deviceName, const juce::String& text, bool flag1, bool flag2,
            const juce::String& text1, const juce::String& text2, const juce::String& text3);

    /** The same with an error pair. */
    SitRep (int realm, const juce::String& deviceName, int errorNumber, int errorSubCode, const juce::String& text,
            bool flag1, bool flag2, const juce::String& text1, const juce::String& text2, const juce::String& text3);

    /** A web failure: realm 2, marker 1; the report takes ownership of the exception. */
    explicit SitRep (WebException* exception);

    SitRep (const SitRep& other);
    SitRep& operator= (const SitRep& other);
    SitRep (SitRep&&) noexcept = default;
    SitRep& operator= (SitRep&&) noexcept = default;
    ~SitRep() = default;

    int realm = realmUnknown;
    int mode = 0;
    int errorNumber = -1;
    int errorSubCode = -1;
    juce::String text;
    juce::String deviceName;
    juce::String thirdText;
    int webFailure = 0;
    std::unique_ptr<Block> block;
    std::unique_ptr<WebException> webException;
};
} // namespace Linkora

