#include "ScreenGroupArt.h"

namespace Linkora::Art
{
// The pictures of the wristbands' settings tabs.
void addWristbandTabArt (std::vector<Row>& rows)
{
    (void) rows;
}
} // namespace Linkora::Art
