#include "ScreenGroupArt.h"

namespace Linkora::Art
{
// The pictures of setting a band up: the tour pages.
void addImprintingArt (std::vector<Row>& rows)
{
    (void) rows;
}
} // namespace Linkora::Art
