#pragma once

#include "BasicDeviceModel.h"
#include "TorvaneAccessTokens.h"
#include "TorvaneActivitySync.h"
#include "web/TorvaneWebManager.h"

namespace Linkora
{
/** The device model of the "torvane" device type. */
class Torvane : public BasicDeviceModel
{
public:
    explicit Torvane (VornDevice_I* pluginDevice);

    // Activity sync and access tokens (message thread).
    int uploadWorkoutsProtoThread (bool& dataUploaded, bool& webFailure, const juce::String&, const juce::String&) override;
    int eraseWorkoutsProtoThread (bool&) override;
    int accessTokenProtoThread (bool& webFailure) override;
    TorvaneWebManager& getWebManager() noexcept { return m_webManager; }
    TorvaneAccessTokens& getAccessTokens() noexcept { return m_accessTokens; }
    TorvaneActivitySync& getActivitySync() noexcept { return m_activitySync; }

private:
    TorvaneWebManager m_webManager;
    TorvaneAccessTokens m_accessTokens { *this, m_webManager };
    TorvaneActivitySync m_activitySync { *this, m_webManager, m_accessTokens };
    bool m_tokenOk = false;

    JUCE_DECLARE_NON_COPYABLE (Torvane)
};
} // namespace Linkora
