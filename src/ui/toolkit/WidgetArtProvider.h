#pragma once

#include "SkinPainting.h"

#include <map>
#include <utility>
#include <vector>

namespace Linkora
{
/**
    The widget images of a theme: footer buttons, entry fields, radio buttons, check boxes,
    side-menu icons, batteries and spin buttons. Images come from the resource registry's
    image cache and are shared. Message thread.
*/
class IWidgetArtProvider
{
public:
    virtual ~IWidgetArtProvider() = default;

    /** Footer button slices: left, body, right for up, then click, then (when there is one) over. */
    virtual std::vector<juce::Image> getFooterButtonImages (const juce::String& key) const = 0;

    /** The three slices of an entry field of that kind ("kinex", "date-time-field", ...). */
    virtual ThreeSlice getFieldImages (const juce::String& kind) const = 0;

    /** Off, off pressed, on, on pressed. */
    virtual std::array<juce::Image, 4> getRadioImages() const = 0;

    /** Off, off pressed, on, on pressed. */
    virtual std::array<juce::Image, 4> getCheckBoxImages() const = 0;

    /** The (selected, unselected) icons of a side-menu key; a key the family does not use
        throws std::out_of_range (a caller error). */
    virtual std::pair<juce::Image, juce::Image> getSideMenuIcons (const juce::String& key) const = 0;

    /** Charge levels from the emptiest to the fullest. */
    virtual std::vector<juce::Image> getBatteryImages() const = 0;

    /** (up, down) faces of the spin buttons. */
    virtual std::pair<juce::Image, juce::Image> getSpinUpImages() const = 0;
    virtual std::pair<juce::Image, juce::Image> getSpinDownImages() const = 0;
};

/** The art of the original (orange) look, used by every theme without art of its own. */
class DefaultArtProvider : public IWidgetArtProvider
{
public:
    DefaultArtProvider() = default;

    std::vector<juce::Image> getFooterButtonImages (const juce::String& key) const override;
    ThreeSlice getFieldImages (const juce::String& kind) const override;
    std::array<juce::Image, 4> getRadioImages() const override;
    std::array<juce::Image, 4> getCheckBoxImages() const override;
    std::pair<juce::Image, juce::Image> getSideMenuIcons (const juce::String& key) const override;
    std::vector<juce::Image> getBatteryImages() const override;
    std::pair<juce::Image, juce::Image> getSpinUpImages() const override;
    std::pair<juce::Image, juce::Image> getSpinDownImages() const override;

    /** Side-menu icon names by key: (selected, unselected). */
    using IconNames = std::map<juce::String, std::pair<const char*, const char*>>;

    /** The icon pair of a key; std::out_of_range for a key the map does not hold. */
    static std::pair<juce::Image, juce::Image> iconsFor (const IconNames& icons, const juce::String& key);

    /** The images of a list of names, in order. */
    template <size_t n>
    static std::array<juce::Image, n> imagesOf (const char* const (&names)[n])
    {
        std::array<juce::Image, n> images;
        for (size_t i = 0; i < n; ++i)
            images[i] = skinImage (names[i]);
        return images;
    }

    /** The same, as a list. */
    template <size_t n>
    static std::vector<juce::Image> imageListOf (const char* const (&names)[n])
    {
        const auto images = imagesOf (names);
        return { images.begin(), images.end() };
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultArtProvider)
};
} // namespace Linkora
