#include "ScreenGroupArt.h"

namespace Linkora::Art
{
// The pictures of the sensor-puck charger's body, pucks and LED frames.
void addChargerArt (std::vector<Row>& rows)
{
    (void) rows;
}
} // namespace Linkora::Art
