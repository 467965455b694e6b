#pragma once

#include "VornTheme.h"

namespace Linkora
{
/** The blue look of the wristbands ("torvane"), with art of its own ("tv_" images). */
class TorvaneTheme : public VornTheme
{
public:
    /** The wristbands' widget art. */
    class ArtProvider : public DefaultArtProvider
    {
    public:
        ArtProvider() = default;

        std::vector<juce::Image> getFooterButtonImages (const juce::String& key) const override;
        ThreeSlice getFieldImages (const juce::String& kind) const override;
        std::array<juce::Image, 4> getRadioImages() const override;
        std::array<juce::Image, 4> getCheckBoxImages() const override;
        std::pair<juce::Image, juce::Image> getSideMenuIcons (const juce::String& key) const override;
        std::pair<juce::Image, juce::Image> getSpinUpImages() const override;
        std::pair<juce::Image, juce::Image> getSpinDownImages() const override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArtProvider)
    };

    TorvaneTheme();

    juce::Colour themeColour54 (const juce::String& fieldKind) const override;
    juce::Image getBodyImage() const override;
    juce::Image getHeaderImage() const override;
    juce::Image getHeaderShadowImage() const override { return {}; }
    juce::Rectangle<int> getBodyBounds() const override { return { 148, 0, 573, 329 }; }
    juce::Rectangle<int> getSideNavBounds() const override { return { 0, 0, 145, 329 }; }
    juce::Point<int> getSideNavButtonSize() const override { return { 145, 60 }; }
    void paintSideNavContent (VornThemedButton& button, juce::Graphics& g, bool over, bool down) const override;
    void paintSideNavButton (VornThemedButton& button, juce::Graphics& g) const override;
    void paintTooltip (juce::Component& tooltip, juce::Graphics& g, const TooltipPlacement& placement) const override;
    void sizeTooltip (juce::Component& tooltip, const juce::String& text) const override;
    TooltipPlacement positionTooltip (juce::Component& tooltip, juce::Point<int> anchor) const override;
    int getFooterButtonWidth (VornThemedButton& button) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TorvaneTheme)
};

/** The original orange look ("original"): the watch and the shoe-sensor unit. */
class OrangeTheme : public VornTheme
{
public:
    OrangeTheme();

    juce::Image getBodyImage() const override;
    juce::Image getHeaderImage() const override;
    juce::Image getHeaderShadowImage() const override;

protected:
    OrangeTheme (std::string name);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrangeTheme)
};

/** The sensor-puck charger ("zyl"): a body without tabs and no battery. */
class ZylTheme : public VornTheme
{
public:
    ZylTheme();

    std::vector<juce::Image> getBatteryImages() const override { return {}; }
    juce::Image getBodyImage() const override;
    juce::Image getHeaderImage() const override;
    juce::Image getHeaderShadowImage() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZylTheme)
};

/** The screen shown while no device is attached ("nodevice"), with its caption. */
class NoDeviceTheme : public OrangeTheme
{
public:
    NoDeviceTheme();

    std::vector<juce::Image> getBatteryImages() const override { return {}; }
    juce::Image getBodyImage() const override;
    juce::Image getHeaderImage() const override;
    juce::Image getHeaderShadowImage() const override { return {}; }
    bool hasDevice() const override { return false; }

    /** Decodes this screen's art (the start's first screen) into the toolkit's image cache,
        so that the first paint does not wait for it. It needs no theme object, so it can run
        on a thread of its own before the fonts that the themes are built with are ready. */
    static void decodeArt();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoDeviceTheme)
};
} // namespace Linkora
