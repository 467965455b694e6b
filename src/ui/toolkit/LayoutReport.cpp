#include "LayoutReport.h"
#include "AutowrapButton.h"
#include "AutowrapLabel.h"
#include "GlyphClipWatch.h"
#include "MultilineTextComponent.h"

#include <cxxabi.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace Linkora
{
namespace
{
juce::String textOf (const juce::Component& component)
{
    if (auto* label = dynamic_cast<const juce::Label*> (&component))
        return label->getText();
    if (auto* button = dynamic_cast<const AutowrapButton*> (&component))
        return button->getText();
    if (auto* button = dynamic_cast<const juce::Button*> (&component))
        return button->getButtonText();
    if (auto* label = dynamic_cast<const AutowrapLabel*> (&component))
        return label->getText();
    if (auto* text = dynamic_cast<const MultilineTextComponent*> (&component))
        return text->getText();
    if (auto* editor = dynamic_cast<const juce::TextEditor*> (&component))
        return editor->getText();
    if (auto* box = dynamic_cast<const juce::ComboBox*> (&component))
        return box->getText();
    // A component that paints its text itself names it as its title.
    return component.getTitle();
}

juce::String withoutSpaces (const juce::String& text) { return text.removeCharacters (" \t\r\n"); }

/** True when the label's look lays its text out shortened (an ellipsis for its tail): the
    same fitting the look and feel draws with, in the same lines. */
bool isShortened (juce::Label& label)
{
    if (label.isBeingEdited() || dynamic_cast<juce::ComboBox*> (label.getParentComponent()) != nullptr
        || label.getText().isEmpty())
        return false;
    auto& look = label.getLookAndFeel();
    const auto font = look.getLabelFont (label);
    const auto area = look.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
    juce::GlyphArrangement arrangement;
    arrangement.addFittedText (font, label.getText(), (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                               (float) area.getHeight(), label.getJustificationType(), lines,
                               label.getMinimumHorizontalScale());
    juce::String drawn;
    for (int i = 0; i < arrangement.getNumGlyphs(); ++i)
        drawn << arrangement.getGlyph (i).getCharacter();
    return withoutSpaces (drawn) != withoutSpaces (label.getText());
}

juce::var boundsOf (juce::Rectangle<int> r) { return juce::Array<juce::var> { r.getX(), r.getY(), r.getWidth(), r.getHeight() }; }

/** What the component's own painting shows of its text: how what is visible of it (screen
    coordinates) cuts it, the area each colour of its text covers on the screen, and the boxes
    of its lines of glyphs on the screen, as far as they are visible. */
struct PaintedText
{
    juce::String cut;
    juce::Array<juce::var> inkAreas;
    juce::Array<juce::Rectangle<int>> lines;
    juce::StringArray texts;
};

/** A component described, with what the covering of its lines is worked out from. */
struct Described
{
    juce::Component* component;
    juce::Rectangle<int> visible;
    juce::Array<juce::Rectangle<int>> lines;
    juce::StringArray texts;
    juce::DynamicObject* entry;
};

PaintedText paintedTextOf (juce::Component& component, juce::Rectangle<int> visibleOnScreen)
{
    const auto visible = component.getLocalArea (nullptr, visibleOnScreen);
    GlyphClipWatch watch (component.getLocalBounds());
    {
        juce::Graphics g (watch);
        g.reduceClipRegion (visible);
        component.paint (g);
        component.paintOverChildren (g);
    }
    PaintedText painted;
    const auto origin = component.getScreenPosition();
    for (const auto& ink : watch.getInk())
    {
        const auto area = (ink.area.getSmallestIntegerContainer() + origin).getIntersection (visibleOnScreen);
        if (area.isEmpty())
            continue;
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("colour", ink.colour.toDisplayString (true));
        entry->setProperty ("large", ink.large);
        entry->setProperty ("bounds", boundsOf (area));
        painted.inkAreas.add (juce::var (entry));
    }
    for (const auto& line : watch.getTextLines())
        if (const auto shown = line.box.getSmallestIntegerContainer().getIntersection (visible); ! shown.isEmpty())
        {
            painted.lines.add (shown + origin);
            painted.texts.add (line.text);
        }

    if (auto* label = dynamic_cast<juce::Label*> (&component); label != nullptr && isShortened (*label))
        painted.cut = "shortened";
    // A one-line editor scrolls what does not fit out of sight instead of cutting it.
    else if (auto* editor = dynamic_cast<juce::TextEditor*> (&component); editor != nullptr && ! editor->isMultiLine()
             && editor->getFont().getStringWidthFloat (editor->getText())
                    > (float) (editor->getWidth() - editor->getBorder().getLeftAndRight() - editor->getLeftIndent()))
        painted.cut = "scrolled out of sight";
    else if (watch.getGlyphsCut() > 0)
        painted.cut = "clipped";
    return painted;
}

void describe (juce::Component& component, juce::Rectangle<int> visibleOnScreen, int depth, bool scrolled,
               juce::Array<juce::var>& into, std::vector<Described>& described)
{
    const auto screen = component.getScreenBounds();
    const auto visible = visibleOnScreen.getIntersection (screen);
    // A component slid out of its parent (a closed drawer's contents) shows nothing.
    if (visible.isEmpty())
        return;
    auto* entry = new juce::DynamicObject();
    juce::var describedEntry (entry);
    entry->setProperty ("kind", componentKind (component));
    entry->setProperty ("name", component.getName());
    entry->setProperty ("id", component.getComponentID());
    entry->setProperty ("text", textOf (component));
    entry->setProperty ("bounds", boundsOf (screen));
    entry->setProperty ("visible", boundsOf (visible));
    entry->setProperty ("enabled", component.isEnabled());
    // Under a modal box a component takes nothing, and the window may be dimmed behind it.
    entry->setProperty ("blocked", component.isCurrentlyBlockedByAnotherModalComponent());
    entry->setProperty ("depth", depth);
    // Inside a scrolling view a row half out of sight is cut by design.
    entry->setProperty ("scrolled", scrolled);
    const auto painted = paintedTextOf (component, visible);
    entry->setProperty ("cut", painted.cut);
    entry->setProperty ("ink", painted.inkAreas);
    into.add (describedEntry);
    described.push_back ({ &component, visible, painted.lines, painted.texts, entry });

    const bool scrolls = scrolled || dynamic_cast<juce::Viewport*> (&component) != nullptr;
    for (auto* child : component.getChildren())
        if (child->isVisible())
            describe (*child, visible, depth + 1, scrolls, into, described);
}

/** How many pixels of `line` (screen coordinates) the components painted after the one at
    `index` cover, each painting only itself: a screen laid over a text hides it, a see-through
    part of one does not. The component's own ancestors are under it, not over it. */
int coveredPixels (const std::vector<Described>& described, size_t index, juce::Rectangle<int> line)
{
    std::vector<bool> covered ((size_t) (line.getWidth() * line.getHeight()), false);
    const auto* text = described[index].component;
    for (size_t i = index + 1; i < described.size(); ++i)
    {
        auto* over = described[i].component;
        const auto area = described[i].visible.getIntersection (line);
        if (area.isEmpty() || over->isParentOf (text))
            continue;
        juce::Image painted (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (painted);
            g.setOrigin (over->getScreenPosition() - area.getPosition());
            g.reduceClipRegion (over->getLocalArea (nullptr, area));
            over->paint (g);
            over->paintOverChildren (g);
        }
        const juce::Image::BitmapData pixels (painted, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                if (pixels.getPixelColour (x, y).getAlpha() >= 128)
                    covered[(size_t) ((area.getY() - line.getY() + y) * line.getWidth() + area.getX() - line.getX() + x)] = true;
    }
    return (int) std::count (covered.begin(), covered.end(), true);
}

/** Sets each described component's "lines": [x, y, width, height, pixels covered, text]. */
void describeLines (const std::vector<Described>& described)
{
    for (size_t i = 0; i < described.size(); ++i)
    {
        juce::Array<juce::var> lines;
        for (int j = 0; j < described[i].lines.size(); ++j)
        {
            const auto line = described[i].lines[j];
            auto box = boundsOf (line);
            box.getArray()->add (coveredPixels (described, i, line));
            box.getArray()->add (described[i].texts[j]);
            lines.add (box);
        }
        described[i].entry->setProperty ("lines", lines);
    }
}
} // namespace

juce::String componentKind (const juce::Component& component)
{
    const char* mangled = typeid (component).name();
    int status = 0;
    std::unique_ptr<char, decltype (&std::free)> name (abi::__cxa_demangle (mangled, nullptr, nullptr, &status), &std::free);
    const juce::String kind (status == 0 && name != nullptr ? name.get() : mangled);
    return kind.startsWith ("Linkora::") ? kind.fromFirstOccurrenceOf ("Linkora::", false, false) : kind;
}

juce::String describeShownLayout()
{
    juce::Array<juce::var> windows;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto& top = juce::ComponentPeer::getPeer (i)->getComponent();
        if (! top.isShowing())
            continue;
        auto* window = new juce::DynamicObject();
        juce::var described (window);
        juce::Array<juce::var> components;
        std::vector<Described> parts;
        describe (top, top.getScreenBounds(), 0, false, components, parts);
        describeLines (parts);
        window->setProperty ("title", top.getName());
        window->setProperty ("bounds", boundsOf (top.getScreenBounds()));
        window->setProperty ("components", components);
        windows.add (described);
    }
    auto* report = new juce::DynamicObject();
    juce::var described (report);
    report->setProperty ("windows", windows);
    return juce::JSON::toString (described);
}
} // namespace Linkora
