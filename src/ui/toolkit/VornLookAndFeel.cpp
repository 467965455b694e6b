#include "VornLookAndFeel.h"

namespace Linkora
{
const juce::Colour VornLookAndFeel::accent (211, 80, 13);
const juce::Colour VornLookAndFeel::panel (233, 233, 233);
const juce::Colour VornLookAndFeel::paper (251, 251, 250);
const juce::Colour VornLookAndFeel::border (190, 190, 190);
const juce::Colour VornLookAndFeel::highlight (204, 239, 255);
const juce::Colour VornLookAndFeel::divider (197, 197, 197);
const juce::Colour VornLookAndFeel::white (255, 255, 255);
const juce::Colour VornLookAndFeel::lightPanel (238, 238, 238);
const juce::Colour VornLookAndFeel::nearBlack (1, 1, 1);

VornLookAndFeel::VornLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, paper);
    setColour (juce::DocumentWindow::textColourId, nearBlack);
    setColour (juce::TextButton::buttonColourId, accent);
    setColour (juce::TextButton::textColourOffId, white);
    setColour (juce::AlertWindow::backgroundColourId, lightPanel);
    setColour (juce::AlertWindow::textColourId, nearBlack);
    setColour (juce::AlertWindow::outlineColourId, border);
    setColour (juce::Label::textColourId, nearBlack);
}
} // namespace Linkora
