#include "core/ResourceRegistry.h"
#include "ui/toolkit/BodyComponent.h"
#include "ui/toolkit/ThemeRegistry.h"
#include "ui/toolkit/VornTheme.h"

#include <gtest/gtest.h>

namespace Linkora
{
namespace
{
class PlainBody : public BodyComponent
{
public:
    void enter() override {}
    void refresh() override {}
    void save() override {}
    void exit() override {}
};

class BodyComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildThemeRegistry();
        body.setName ("profile-tab");
        body.setBounds (0, 0, 573, 329);
        anchor.setBounds (100, 50, 18, 18);
        popup.setSize (200, 80);
        body.addAndMakeVisible (anchor);
        body.addChildComponent (popup);
    }
    void TearDown() override { destroyThemeRegistry(); }

    PlainBody body;
    juce::Component anchor, popup;
};

TEST_F (BodyComponentTest, FindsOnlyItself)
{
    EXPECT_EQ (body.findBody ("profile-tab"), &body);
    EXPECT_EQ (body.findBody ("time-tab"), nullptr);
    EXPECT_EQ (body.getBodyName(), "profile-tab");
}

TEST_F (BodyComponentTest, PopupsGoWhereTheThemeSays)
{
    // Without a theme, and with one that has no bubble placement, popups stand at (0, 0).
    for (const VornTheme* theme : { (const VornTheme*) nullptr, (const VornTheme*) findTheme ("original") })
    {
        body.setTheme (theme);
        popup.setTopLeftPosition (33, 33);
        body.showPopup (&popup, &anchor);
        EXPECT_EQ (popup.getPosition(), juce::Point<int> (0, 0));
        EXPECT_TRUE (popup.isVisible());
        body.hidePopup (&popup);
        EXPECT_FALSE (popup.isVisible());
    }

    // The wristbands' bubble hangs below the anchor, its arrow 22 pixels in.
    body.setTheme (findTheme ("torvane"));
    body.showPopup (&popup, &anchor);
    EXPECT_EQ (popup.getPosition(), juce::Point<int> (100 - 22, 50 + 17));

    // Near the right edge it moves left; near the bottom it goes above the anchor.
    anchor.setTopLeftPosition (500, 300);
    body.showPopup (&popup, &anchor);
    EXPECT_EQ (popup.getRight(), 573 - 10);
    EXPECT_EQ (popup.getY(), 300 - 2 + getResourceImage ("tv_tooltip_arrow_png").getHeight() - popup.getHeight());

    // Hiding nothing leaves the shown popup alone.
    body.hidePopup (nullptr);
    EXPECT_TRUE (popup.isVisible());
}
} // namespace
} // namespace Linkora
