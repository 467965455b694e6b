#pragma once

#include "TorvaneImprintingScreen.h"

namespace Linkora
{
class OstrelDevice;

/**
    The second-generation band's set-up screen: the first band's, and a fresh band gets the
    second generation's factory settings (session light, move reminders, goal celebration).
*/
class OstrelImprintingScreen : public TorvaneImprintingScreen
{
public:
    OstrelImprintingScreen (std::unique_ptr<ImprintingOwner> owner, OstrelDevice& band);

    /** The move reminders' hours of a fresh band: 9 to 17, bit n for hour n. */
    static constexpr unsigned int defaultReminderHours = 0x3FE00;

private:
    static void applyFactorySettings (OstrelDevice& band);
};
} // namespace Linkora
