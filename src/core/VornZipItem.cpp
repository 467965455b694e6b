/*
 * Defines the base entry's constructor, which stores the name, and its destructor.
 */
#include "VornZipItem.h"

namespace Linkora
{
VornZipItem::VornZipItem (const juce::String& itemName) : name (itemName) {}

VornZipItem::~VornZipItem() = default;
} // namespace Linkora
