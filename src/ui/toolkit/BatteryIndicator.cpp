#include "BatteryIndicator.h"

#include "VornTheme.h"
#include "devices/Device.h"

namespace Linkora
{
namespace
{
constexpr const char* firstGenerationBandClass = "Torvane";
constexpr const char* currentLevelKey = "device.battery.currentLevel";
constexpr const char* chargeStateKey = "device.battery.chargeState";
} // namespace

BatteryIndicator::BatteryIndicator (const VornTheme& theme, LevelSource source)
    : m_source (std::move (source))
{
    setTheme (theme);
    startTimer (pollMs);
}

BatteryIndicator::~BatteryIndicator() { stopTimer(); }

void BatteryIndicator::setTheme (const VornTheme& theme) { setImages (theme.getBatteryImages()); }

void BatteryIndicator::setImages (const std::vector<juce::Image>& images)
{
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
    unsigned int level = 0;
    try
    {
        level = m_source();
    }
    catch (...)
    {
        // A device that went away while being read: keep showing what we had.
        return false;
    }
    if (m_valid && level == m_level)
        return false;
    m_level = level;
    m_valid = true;
    repaint();
    return true;
}

juce::Image BatteryIndicator::getShownImage() const
{
    return m_valid && m_level < m_images.size() ? m_images[m_level] : juce::Image();
}

unsigned int BatteryIndicator::getBatteryLevel (const Device* device)
{
    if (device == nullptr)
        return 0;
    auto* pluginDevice = device->getPluginDevice();
    const bool band = pluginDevice != nullptr
                      && juce::String (pluginDevice->getClassName()).equalsIgnoreCase (firstGenerationBandClass);
    // An unreadable level reads as levelCount, which counts as empty; an unreadable charge
    // state as not charging.
    const bool charging = ! band && device->getAttributeAsBoolean (chargeStateKey, false);
    const unsigned int level = band || charging ? device->getAttributeAsUInteger (currentLevelKey, levelCount) : 0;
    return levelFromReadings (band, charging, level);
}

unsigned int BatteryIndicator::levelFromReadings (bool firstGenerationBand, bool charging, unsigned int currentLevel)
{
    if (! firstGenerationBand && ! charging)
        return levelCount - 1;
    return currentLevel < (unsigned int) levelCount ? currentLevel : 0;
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
