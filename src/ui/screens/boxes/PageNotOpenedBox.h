#pragma once

#include "VersionTextEditor.h"
#include "VornAlertBox.h"

#include <memory>

namespace Linkora
{
/**
    Tells the user that no web browser could be started for a page the program meant to open,
    and shows the page's address in a read-only field under the text, where it can be selected
    and copied (keys or the field's menu) into a browser by hand. OK (2) closes it; it does not
    close when a device comes or goes. Message thread only.
*/
class PageNotOpenedBox : public VornAlertBox
{
public:
    /** The message key of the box's text. */
    static constexpr const char* textKey = "AlertBox::page-not-opened,no-browser";

    PageNotOpenedBox (juce::Component* owner, const juce::String& url);
    ~PageNotOpenedBox() override;

    /** The field that holds the address. */
    juce::TextEditor& getAddressField() noexcept { return *m_address; }

    void resized() override;

private:
    std::unique_ptr<VersionTextEditor> m_address;
    int m_addressTop = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageNotOpenedBox)
};
} // namespace Linkora
