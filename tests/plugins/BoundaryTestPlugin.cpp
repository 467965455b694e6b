// A plug-in built in a test from only the public header and the attribute-set library.
// On start it makes one device ("kestrow", serial "BOUNDARY-1"); its first service call
// reports the device attached through the services object. Environment switches for the
// loader's failure paths: BOUNDARY_TEST_PLUGIN_NO_OBJECT=1 makes open give no object.

#include "vorn/VornAttributeSet.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
// Stores its attributes and counts its references through the attribute-set base; what is written
// here is the device side alone.
class TestDevice : public virtual VornPluginCommon::VornAttributeSet, public virtual VornDevice_I
{
public:
    TestDevice()
    {
        VornAttributeSet_I& self = *this;
        self.setAttributeFromText ("device.product.name", "kestrow", VornAccess_All);
        self.setAttributeFromText ("device.serialNumber", "BOUNDARY-1", VornAccess_All);
        self.setAttributeFromText ("device.state", "ready", VornAccess_All);
    }

    const char* getClassName() const override { return "BoundaryTestDevice"; }

    // Each pointer is cast to the requested base before it becomes a void*, because the bases may
    // lie at different addresses and the caller casts straight back to the interface it named.
    // Success hands the caller a reference to release; an unknown name gives null and no
    // reference.
    VornResultType getInterface (const char* name, void** out) override
    {
        void* p = nullptr;
        if (std::strcmp (name, VORN_IID_DEVICE) == 0)
            p = static_cast<VornDevice_I*> (this);
        else if (std::strcmp (name, VORN_IID_ATTRIBUTE_SET) == 0)
            p = static_cast<VornAttributeSet_I*> (this);
        else if (std::strcmp (name, VORN_IID_OBJECT) == 0)
            p = static_cast<VornObject_I*> (this);
        *out = p;
        if (p == nullptr)
            return VornResult_UnknownInterface;
        retain();
        return VornResult_Success;
    }

    // Accepts any command and answers its name under "echo". The references to input and listener
    // pass to this method, so both are released even though neither is used.
    VornResultType doCommand (const char* command, VornAttributeSet_I* input, VornAttributeSet_I** result,
                              VornCommandProgressListener_I* listener) override
    {
        auto* set = new VornPluginCommon::VornAttributeSet();
        static_cast<VornAttributeSet_I*> (set)->setAttributeFromText ("echo", command, VornAccess_All);
        if (input != nullptr)
            input->release();
        if (listener != nullptr)
            listener->release();
        // The new set's reference goes to the caller, or is dropped here when no result is wanted.
        if (result != nullptr)
            *result = set;
        else
            set->release();
        return VornResult_Success;
    }

    VornResultType isCommitted (const char*, bool* committed) override
    {
        *committed = true;
        return VornResult_Success;
    }

    bool isBusy() override { return false; }
};

class TestPlugin final : public VornPlugin_I
{
public:
    // The services pointer is borrowed: it is neither retained nor released, so it must stay valid
    // as long as service() may run.
    explicit TestPlugin (VornServices_v1_I* services) : m_services (services) {}

    const char* getClassName() const override { return "BoundaryTestPlugin"; }
    VornResultType getInterface (const char*, void** out) override
    {
        *out = nullptr;
        return VornResult_UnknownInterface;
    }
    int retain() override { return ++m_count; }
    int release() override
    {
        // The count is copied first because the member is gone once the object has deleted itself.
        const int n = --m_count;
        if (n == 0)
            delete this;
        return n;
    }

    VornResultType start() override
    {
        ++m_starts;
        m_device = new TestDevice();
        return VornResult_Success;
    }
    VornResultType stop() override { return VornResult_Success; }
    VornResultType getPluginAttributes (VornAttributeSet_I** out) override
    {
        *out = nullptr;
        return VornResult_NotFound;
    }
    // Reports the device once, on the first call after start(); before start() there is no device
    // and nothing is sent.
    VornResultType service() override
    {
        ++m_services_count;
        if (m_device != nullptr && ! m_reported && m_services != nullptr)
        {
            // Set before the notification, so a service() call made from inside the receiver would
            // not report the device twice.
            m_reported = true;
            m_device->retain();  // passes to the receiver
            m_services->deviceEventNotify (static_cast<VornDevice_I*> (m_device), VornDeviceEvent_Attached, nullptr);
        }
        return VornResult_Success;
    }

    int starts() const { return m_starts; }

private:
    // Private, so the object can end only through release().
    ~TestPlugin()
    {
        if (m_device != nullptr)
            static_cast<VornDevice_I*> (m_device)->release();
    }

    // Starts at 1 for whoever creates the object.
    std::atomic<int> m_count { 1 };
    VornServices_v1_I* m_services;
    TestDevice* m_device = nullptr;
    bool m_reported = false;
    int m_starts = 0;
    int m_services_count = 0;
};

// Holds one reference of its own, separate from the one given to the caller of VornPluginOpen.
TestPlugin* g_plugin = nullptr;
} // namespace

VORN_PLUGIN_EXPORT VornResultType VornPluginOpen (VornServices_I* services, const char* options, void** plugin)
{
    // Success with *plugin left untouched: the caller has to check the pointer as well as the
    // result.
    if (options == nullptr || std::getenv ("BOUNDARY_TEST_PLUGIN_NO_OBJECT") != nullptr)
        return VornResult_Success;  // gives back no plug-in object
    void* v1 = nullptr;
    if (services->getServicesInterface (1, &v1) != VornResult_Success)
        return VornResult_Unsupported;
    // Opening again drops this library's hold on the previous object, which lives on while a
    // caller still holds it.
    if (g_plugin != nullptr)
        g_plugin->release();
    g_plugin = new TestPlugin (static_cast<VornServices_v1_I*> (v1));
    // The count is now 2: one for g_plugin, dropped by VornPluginClose, and one for the caller,
    // who must release it.
    g_plugin->retain();
    *plugin = static_cast<VornPlugin_I*> (g_plugin);
    return VornResult_Success;
}

// Ends only the library's own hold, so a plug-in the caller has not released survives the close.
// Clearing the pointer makes a second close do nothing.
VORN_PLUGIN_EXPORT VornResultType VornPluginClose()
{
    if (g_plugin != nullptr)
        g_plugin->release();
    g_plugin = nullptr;
    return VornResult_Success;
}

/** Test hook: how often operation 1 ran on the current plug-in object. */
VORN_PLUGIN_EXPORT int BoundaryTestPluginStarts() { return g_plugin != nullptr ? g_plugin->starts() : -1; }
