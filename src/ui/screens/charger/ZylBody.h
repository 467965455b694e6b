#pragma once

#include "ZylPuckBay.h"
#include "devices/ChargerPoller.h"
#include "ui/toolkit/BodyComponent.h"

#include <functional>
#include <memory>

namespace Linkora
{
class Modal;

/**
    The sensor-puck charger's body: its two bays, bay 1 drawn above bay 0, each showing its
    puck's charge. A poller reads the charger once a second while the body is in view and
    tells the window whether the pucks are charging or charged; a click on a puck opens that
    puck's information box.

    The body has no pages and keeps nothing of its own but what it shows. Message thread.
*/
class ZylBody : public BodyComponent, private juce::Button::Listener, private ChargerPollerListener
{
public:
    /** The charge state the window is told: no ready puck, a puck below 100 %, all charged. */
    enum ChargeStatus
    {
        noPuck = 0,
        charging = 1,
        charged = 2
    };

    static constexpr int pollPeriodMs = 1000;

    explicit ZylBody (const VornTheme* theme);
    ~ZylBody() override;

    // The body's hooks: polling runs while the body is in view and no box covers it.
    void enter() override;
    void refresh() override {}
    void save() override {}
    void exit() override;
    void modalBoxOpening() override;
    void modalBoxClosed() override;
    void suspend() override { exit(); }
    void resume() override { modalBoxClosed(); }

    ZylPuckBay& getBay (int index) noexcept { return index == 0 ? m_bay0 : m_bay1; }
    int getChargeStatus() const noexcept { return m_chargeStatus; }
    ChargerPoller& getPoller() noexcept { return m_poller; }

    /** Where the body tells the charge state and runs a box; the main window unless a test
        replaces them. */
    std::function<void (int chargeStatus)> showChargeState;
    std::function<int (Modal& box)> runBox;

    /** A click on a puck (the buttons call it; tests may too). */
    void buttonClicked (juce::Button* button) override;

private:
    void sensorStatus (unsigned int docked, unsigned int ready) override;
    /** Polls at once and starts the timer, unless it runs; `fresh` reports every ready puck anew. */
    void startPolling (bool fresh);

    ChargerPoller m_poller;
    ZylPuckBay m_bay0 { 0 }, m_bay1 { 1 };
    int m_chargeStatus = noPuck;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZylBody)
};
} // namespace Linkora
