/*
 * Builds on the first band's set-up screen and writes a further set of defaults from the
 * constructor, after the base has done its own work and only when the band itself reports the
 * fresh state.
 */
#include "OstrelImprintingScreen.h"

#include "devices/AttributeKeys.h"
#include "devices/OstrelDevice.h"

namespace Linkora
{
OstrelImprintingScreen::OstrelImprintingScreen (std::unique_ptr<ImprintingOwner> owner, OstrelDevice& band)
    : TorvaneImprintingScreen (std::move (owner), band)
{
    // Read afresh: the base may pretend another state, the band's own decides here.
    if (band.getDevice().getAttributeAsUInteger (Keys::imprintState, 0) == fresh)
        applyFactorySettings (band);
}

void OstrelImprintingScreen::applyFactorySettings (OstrelDevice& band)
{
    auto& device = band.getDevice();
    device.setAttributeFromBoolean (Keys::sessionLight, true);
    device.setAttributeFromBoolean (Keys::moveRemindersShow, false);
    device.setAttributeFromBoolean (Keys::moveReminders24Hour, false);
    band.setGoalCelebration (true);
    // Bits 9 to 17 are set, nine hours in all: 0x40000 - 0x200 = 0x3FE00.
    device.setAttributeFromUInteger (Keys::moveRemindersHours, defaultReminderHours);
    device.setAttributeFromBoolean (Keys::moveReminders24Hour, false);
}
} // namespace Linkora
