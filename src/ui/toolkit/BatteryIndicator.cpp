/*
 * Polls a level source on a timer and draws the theme image that belongs to the level. Readings
 * flow from the device attributes through getBatteryLevel and levelFromReadings into the source's
 * answer, which refresh compares with the stored level so that an unchanged battery causes no
 * repaint.
 */
#include "BatteryIndicator.h"

#include "VornTheme.h"
#include "devices/Device.h"

#include <limits>

namespace Linkora
{
namespace
{
constexpr const char* firstGenerationBandClass = "Torvane";
constexpr const char* currentLevelKey = "device.battery.currentLevel";
constexpr const char* chargeStateKey = "device.battery.chargeState";
constexpr const char* currentPercentKey = "device.battery.currentPercent";
constexpr unsigned int unreadable = std::numeric_limits<unsigned int>::max();

std::optional<unsigned int> readUInteger (const Device& device, const char* key)
{
    // The largest unsigned value doubles as the fallback for a failed read, so a device reporting
    // exactly that number also counts as having no value.
    const unsigned int value = device.getAttributeAsUInteger (key, unreadable);
    return value == unreadable ? std::nullopt : std::optional<unsigned int> (value);
}
} // namespace

BatteryIndicator::BatteryIndicator (const VornTheme& theme, LevelSource source)
    : m_source (std::move (source))
{
    setTheme (theme);
    // No level is read here: the first tick comes after pollMs, so an owner that wants a picture
    // sooner calls refresh itself.
    startTimer (pollMs);
}

BatteryIndicator::~BatteryIndicator() { stopTimer(); }

void BatteryIndicator::setTheme (const VornTheme& theme) { setImages (theme.getBatteryImages()); }

void BatteryIndicator::setImages (const std::vector<juce::Image>& images)
{
    // Clearing first keeps images of the previous theme from surviving when the new list is
    // shorter.
    m_images = {};
    int width = 0, height = 0;
    for (size_t i = 0; i < images.size() && i < m_images.size(); ++i)
    {
        m_images[i] = images[i];
        width = juce::jmax (width, images[i].getWidth());
        height = juce::jmax (height, images[i].getHeight());
    }
    setSize (width, height);
    repaint();
}

bool BatteryIndicator::refresh()
{
    std::optional<unsigned int> level;
    try
    {
        level = m_source();
    }
    catch (...)
    {
        // A device that went away while being read: keep showing what we had.
        return false;
    }
    if (! level.has_value())
    {
        // No one device whose battery it could be: an empty battery would be a false alarm.
        if (! m_valid)
            return false;
        m_valid = false;
        repaint();
        return true;
    }
    // The m_valid test matters after a gap: the same level coming back must still be repainted,
    // because nothing was drawn meanwhile.
    if (m_valid && *level == m_level)
        return false;
    m_level = *level;
    m_valid = true;
    repaint();
    return true;
}

juce::Image BatteryIndicator::getShownImage() const
{
    // The source may return a number beyond the last image, so the index is checked here; such a
    // level draws nothing.
    return m_valid && m_level < m_images.size() ? m_images[m_level] : juce::Image();
}

std::optional<unsigned int> BatteryIndicator::getBatteryLevel (const Device* device)
{
    if (device == nullptr)
        return std::nullopt;
    auto* pluginDevice = device->getPluginDevice();
    // For this class the charge state is not read at all; the flag alone decides the result when
    // no level or percentage is usable.
    const bool band = pluginDevice != nullptr
                      && juce::String (pluginDevice->getClassName()).equalsIgnoreCase (firstGenerationBandClass);
    // An unreadable charge state reads as not charging.
    const bool charging = ! band && device->getAttributeAsBoolean (chargeStateKey, false);
    return levelFromReadings (band, charging, readUInteger (*device, currentLevelKey), readUInteger (*device, currentPercentKey));
}

unsigned int BatteryIndicator::levelFromReadings (bool firstGenerationBand, bool charging, std::optional<unsigned int> currentLevel,
                                                  std::optional<unsigned int> currentPercent)
{
    constexpr unsigned int full = levelCount - 1;
    // The reported level wins over the percentage: level 3 with 10 percent stays 3, while level 7
    // with 55 percent falls through to 55 * 5 / 100, which is 2.
    if (currentLevel.has_value() && *currentLevel <= full)
        return *currentLevel;
    // A level out of range is no level; the percentage says as much where the device has one.
    if (currentPercent.has_value() && *currentPercent <= 100)
        return juce::jmin (full, *currentPercent * levelCount / 100);
    return firstGenerationBand || charging ? 0 : full;
}

void BatteryIndicator::paint (juce::Graphics& g)
{
    const auto image = getShownImage();
    if (image.isValid())
        g.drawImageAt (image, 0, 0);
}

void BatteryIndicator::timerCallback()
{
    if (isVisible())
        refresh();
}
} // namespace Linkora
