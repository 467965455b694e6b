#pragma once

#include "ui/toolkit/ModalBox.h"

#include <memory>

namespace Linkora
{
class Device;
class VersionTextEditor;

/**
    The program's about box: the software version, then the attached device's firmware (and
    a watch's GPS patch), serial number and manufacturing date, then the copyright line, each
    a read-only text the user can select and copy; OK, and CREDITS when the configuration
    names a credits page.

    Built by the main window, which calls buildContents right after constructing it (the
    charger's box replaces the device lines, so they are virtual and cannot be filled from the
    constructor). The device lines come only when exactly one device is attached. Results:
    rightmostButton (2) for OK or Alt+F4. CREDITS opens the page and leaves the box open.
    Message thread only.
*/
class VersionBox : public ModalBox, public juce::KeyListener
{
public:
    explicit VersionBox (juce::Component* owner);
    ~VersionBox() override;

    /** Builds every line and lays the box out. */
    virtual void buildContents();

    /** The "YYYY-MM-DD" text of a "device.mfgDate" value (year in bits 16 to 31, month in 8
        to 15, day in 0 to 7); a year under 1000 is padded with spaces. */
    static juce::String formatManufacturingDate (juce::uint32 packed);

    const juce::String& getSoftwareLine() const { return m_softwareLine; }
    const juce::String& getFirmwareLine() const { return m_firmwareLine; }
    const juce::String& getSerialLine() const { return m_serialLine; }
    const juce::String& getManufacturingDateLine() const { return m_manufacturingDateLine; }
    const juce::String& getCopyrightLine() const { return m_copyrightLine; }
    juce::Button* getCreditsButton() const { return getMiddleButton(); }

    void paintContent (juce::Graphics&) override {}
    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using ModalBox::keyPressed;
    void userTriedToCloseWindow() override;

protected:
    virtual void buildFirmwareLine();
    virtual void buildSerialLine();
    virtual void buildManufacturingDateLine();

    /** A selectable, read-only, wrapped line in the box's detail font, sized to its text. */
    std::unique_ptr<VersionTextEditor> makeVersionLine (const juce::String& text, int width) const;

    /** The editors of the lines buildContents laid out (null for a line not shown), for a
        box that lays out more lines between them. */
    juce::TextEditor* getSoftwareEditor() const noexcept { return m_softwareEditor.get(); }
    juce::TextEditor* getFirmwareEditor() const noexcept;
    juce::TextEditor* getSerialEditor() const noexcept;
    juce::TextEditor* getCopyrightEditor() const noexcept;

    /** The configuration's name for the device, else the generic device name. */
    static juce::String deviceName (Device& device);

    juce::String m_softwareLine, m_firmwareLine, m_serialLine, m_manufacturingDateLine, m_copyrightLine;

private:
    /** Runs one device-line builder; a failure leaves the line as it was, in the log. */
    template <typename Build>
    void buildDeviceLine (Build build);

    std::unique_ptr<juce::TextEditor> m_softwareEditor;
    std::unique_ptr<VersionTextEditor> m_firmwareEditor, m_serialEditor, m_manufacturingDateEditor, m_copyrightEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionBox)
};
} // namespace Linkora
