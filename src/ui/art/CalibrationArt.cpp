#include "ScreenGroupArt.h"

namespace Linkora::Art
{
// The pictures of the shoe-sensor unit's display tab and the calibration screens.
void addCalibrationArt (std::vector<Row>& rows)
{
    (void) rows;
}
} // namespace Linkora::Art
