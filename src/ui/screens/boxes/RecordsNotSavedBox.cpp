/*
 * Builds an alert with a single OK button whose message depends on why the write failed, with the
 * folder's full path filled into it.
 */
#include "RecordsNotSavedBox.h"
#include "core/Language.h"

namespace Linkora
{
RecordsNotSavedBox::RecordsNotSavedBox (juce::Component* owner, WriteFailureReason reason, const juce::File& folder)
    : VornAlertBox (owner, fillPlaceholders (translate (textKeyFor (reason)), { folder.getFullPathName() }), {},
                    translate ("ButtonText::OK"), {}, false)
{
    setLogKeys (textKeyFor (reason), { "ButtonText::OK" });
}

const char* RecordsNotSavedBox::textKeyFor (WriteFailureReason reason)
{
    switch (reason)
    {
        case WriteFailureReason::noSpace: return "AlertBox::records-not-saved,disk-full %s";
        case WriteFailureReason::noPermission: return "AlertBox::records-not-saved,no-permission %s";
        case WriteFailureReason::other: break;
    }
    // Reached for other and for a value outside the enum. Like the two keys above, it has one %s,
    // which the constructor fills.
    return "AlertBox::records-not-saved %s";
}
} // namespace Linkora
