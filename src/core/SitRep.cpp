/*
 * Builds and copies failure reports. Reports made from texts get mode 1 and a block, with -1 for
 * both error numbers when none are given; a report made from a web exception gets mode 0 and no
 * block.
 */
#include "SitRep.h"

namespace Linkora
{
SitRep::SitRep (int realmIn, const juce::String& device, const juce::String& textIn, bool flag1, bool flag2,
                const juce::String& text1, const juce::String& text2, const juce::String& text3)
    : SitRep (realmIn, device, -1, -1, textIn, flag1, flag2, text1, text2, text3)
{
}

SitRep::SitRep (int realmIn, const juce::String& device, int number, int subCode, const juce::String& textIn,
                bool flag1, bool flag2, const juce::String& text1, const juce::String& text2, const juce::String& text3)
    : realm (realmIn), mode (1), errorNumber (number), errorSubCode (subCode), text (textIn), deviceName (device)
{
    jassert (realm != realmUnknown);
    block = std::make_unique<Block> (Block { flag1, flag2, text1, text2, text3 });
}

// The exception must come from new, because the unique_ptr deletes it.
SitRep::SitRep (WebException* exception) : realm (realmWeb), mode (0), webFailure (1), webException (exception)
{
}

SitRep::SitRep (const SitRep& other)
{
    *this = other;
}

SitRep& SitRep::operator= (const SitRep& other)
{
    if (this == &other)
        return *this;
    // The unique_ptr members rule out a defaulted copy, so a field added to the class must be
    // added here too, or copies lose it.
    realm = other.realm;
    mode = other.mode;
    errorNumber = other.errorNumber;
    errorSubCode = other.errorSubCode;
    text = other.text;
    deviceName = other.deviceName;
    thirdText = other.thirdText;
    webFailure = other.webFailure;
    // A null source clears this report's own block.
    block = other.block != nullptr ? std::make_unique<Block> (*other.block) : nullptr;
    webException = other.webException != nullptr ? std::make_unique<WebException> (*other.webException) : nullptr;
    return *this;
}
} // namespace Linkora
