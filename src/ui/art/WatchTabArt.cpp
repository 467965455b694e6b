#include "ScreenGroupArt.h"

namespace Linkora::Art
{
// The pictures of the sport watch's tabs and its simulated watch.
void addWatchTabArt (std::vector<Row>& rows)
{
    (void) rows;
}
} // namespace Linkora::Art
