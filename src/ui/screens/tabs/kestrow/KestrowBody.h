#pragma once

#include "ui/screens/tabs/DeviceBody.h"

namespace Linkora
{
/** The GPS sport watch's body, with the tabs its family's row lists. */
class KestrowBody : public DeviceBody
{
public:
    KestrowBody (const VornTheme* theme, const std::vector<TabEntry>& tabs);
};
} // namespace Linkora
