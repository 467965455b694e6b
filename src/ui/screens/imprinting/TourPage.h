#pragma once

#include "ImprintingPage.h"
#include "TourButton.h"

#include <memory>

namespace Linkora
{
/**
    A page of the tour the user walks through while the band charges: back and next arrows
    to its neighbours (each shown only where there is a neighbour), a header between them,
    and the charge in the window's status line on every poll. Message thread.
*/
class TourPage : public ImprintingPage
{
public:
    TourPage (ImprintingScreen& owner, const char* headerKey);
    ~TourPage() override;

    /** Links the pages; the arrows show where there is a page to go to. */
    void setPreviousPage (TourPage* page);
    void setNextPage (TourPage* page);
    TourPage* getPreviousPage() const { return m_previous; }
    TourPage* getNextPage() const { return m_next; }

    juce::Button& getBackButton() const { return *m_back; }
    juce::Button& getNextButton() const { return *m_nextButton; }
    juce::Label& getHeader() const { return *m_header; }

    /** Shows the charge: "fully charged" once set up and above 90 %, else the percent. */
    void update (Device& device) override;
    void pageShown() override;
    void buttonClicked (juce::Button* button) override;

    /** Where the arrows go for a body of that width whose area starts at `bodyOriginY`
        in the window; the back arrow's x is fixed. */
    static juce::Point<int> nextButtonPosition (int bodyWidth, int bodyOriginY, juce::Point<int> buttonSize);
    static juce::Point<int> backButtonPosition (int bodyOriginY, juce::Point<int> buttonSize);

protected:
    /** The page's width for text, from the screen's theme (the wristband's body area). */
    int getBodyAreaWidth() const;
    /** Fits the header into the room from `left` to `right`, centred there on the arrows'
        centre line. */
    void placeHeader (int left, int right);

private:
    TourPage* m_previous = nullptr;
    TourPage* m_next = nullptr;
    std::unique_ptr<TourButton> m_back, m_nextButton;
    std::unique_ptr<juce::Label> m_header;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TourPage)
};
} // namespace Linkora
