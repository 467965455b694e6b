#pragma once

// VornNet Linkora plug-in boundary.
//
// Everything that crosses the boundary between the program and a device plug-in is a
// reference-counted object behind one of the pure interfaces below. The operations of
// every interface are declared in the slot order that every plug-in relies on; do not
// reorder, insert or remove operations. The interfaces have no virtual destructor on
// purpose (it would add slots): objects are destroyed by their own `release`.
//
// This header uses no JUCE and no std containers; every text that crosses the boundary is
// a zero-terminated 8-bit string (UTF-8).
//
// Reference counting rules:
//  - every object starts with one reference, owned by its creator;
//  - an operation that hands out an object retains it first; the receiver releases it;
//  - `VornDevice_I::doCommand`: the input set's reference passes to the plug-in; the result
//    set comes back with one reference (the caller releases it); the listener was retained
//    by the caller for the plug-in, which releases it once it is done with the listener
//    (at once for a command that completes, after its last `progress` call otherwise);
//  - `VornCommandProgressListener_I::progress`: the result set's reference passes to the
//    listener;
//  - `VornServices_v1_I::deviceEventNotify`: see the event codes below.

#include <cstdint>

// ---------------------------------------------------------------------------------------
// Basic types

/** The result of most boundary operations. */
typedef int32_t VornResultType;

enum : int32_t
{
    VornResult_Success = 0,
    VornResult_NoValue = 1,             ///< attribute holds no value object; setAttributeMetadata of an absent name
    VornResult_InvalidArgument = 2,     ///< null name, null text value (our addition)
    VornResult_Unsupported = 3,         ///< unknown service name or unsupported services version
    VornResult_NoMoreItems = 4,         ///< the iteration has no further attribute
    VornResult_UnknownCommand = 5,      ///< a device does not know the command (simulated plug-ins)
    VornResult_Async = 11,              ///< the device command goes on asynchronously
    VornResult_UnknownInterface = 15,   ///< unknown interface name; foreign set in setAttributeSubset
    VornResult_NotFound = 16,           ///< no attribute of that name
    VornResult_ValueTooNarrow = 17,     ///< a typed getter wider than the stored value (our addition)
    VornResult_IteratorFailed = 19      ///< the iterator could not be created
};

/** The type of a value; the comment gives the stored width. */
enum VornDataType : int32_t
{
    VornDataType_Text = 0,         ///< length of the text plus its terminating zero
    VornDataType_Boolean = 1,      ///< 1
    VornDataType_SInteger = 2,     ///< 4 (signed 32-bit)
    VornDataType_UInteger = 3,     ///< 4 (unsigned 32-bit)
    VornDataType_Real = 4,         ///< 8 (double)
    VornDataType_Binary = 5,       ///< the given size
    VornDataType_S64Integer = 6,   ///< 8 (signed 64-bit)
    VornDataType_None = 7          ///< getAttributeType of a name the set does not hold
};

/** An access mask; recorded and answered, never enforced. */
typedef uint32_t VornAccessType;

enum : uint32_t
{
    VornAccess_All = 65535
};

/** Device event codes of `VornServices_v1_I::deviceEventNotify` */
enum : int32_t
{
    VornDeviceEvent_Removed = 0,   ///< receiver releases the device reference (the plug-in retained it)
    VornDeviceEvent_Attached = 1,  ///< the plug-in's reference to the device passes to the receiver
    VornDeviceEvent_Error = 3      ///< receiver releases the device and the info set (each when not null)
};

// Interface names answered by getInterface.
#define VORN_IID_OBJECT "VornObject_I"
#define VORN_IID_ATTRIBUTE_SET "VornAttributeSet_I"
#define VORN_IID_ATTRIBUTE "VornAttribute_I"
#define VORN_IID_ATTRIBUTE_VALUE "VornAttributeValue_I"
#define VORN_IID_OBJECT_ITERATOR "VornObjectIterator_I"
#define VORN_IID_PROGRESS_LISTENER "VornCommandProgressListener_I"
#define VORN_IID_DEVICE "VornDevice_I"
#define VORN_IID_PLUGIN "VornPlugin_I"
#define VORN_IID_SERVICES "LinkoraServices"

// ---------------------------------------------------------------------------------------
// Interfaces

/** The base of every plug-in object. */
class VornObject_I
{
public:
    /** 1: the implementation's class name. */
    virtual const char* getClassName() const = 0;
    /** 2: on success retains the object and stores the requested interface pointer. */
    virtual VornResultType getInterface (const char* name, void** out) = 0;
    /** 3: adds one reference, answers the new count. */
    virtual int retain() = 0;
    /** 4: removes one reference, answers the new count; destroys the object at 0. */
    virtual int release() = 0;

protected:
    ~VornObject_I() = default;
};

class VornAttributeValue_I;
class VornAttribute_I;

template <class T>
class VornObjectIterator_I : public VornObject_I
{
public:
    /** 1: the next element (retained), 0; or null and 4 at the end. */
    virtual VornResultType next (T** out) = 0;
    /** 2: whether `next` has an element to give. */
    virtual bool hasNext() = 0;

protected:
    ~VornObjectIterator_I() = default;
};

/** The stored bytes of one attribute; never changed after creation. */
class VornAttributeValue_I : public virtual VornObject_I
{
public:
    /** 1 */
    virtual const char* getData() = 0;
    /** 2 */
    virtual unsigned int getSize() = 0;
    /** 3: true when the value is a zero-terminated text. */
    virtual bool isText() = 0;

protected:
    ~VornAttributeValue_I() = default;
};

/** One named attribute. */
class VornAttribute_I : public virtual VornObject_I
{
public:
    /** 1: the full dotted name. */
    virtual const char* getName() = 0;
    /** 2 */
    virtual VornAccessType getAccess() = 0;
    /** 3 */
    virtual VornDataType getDataType() = 0;
    /** 4: the program's attributes answer "". */
    virtual const char* getInfoText() = 0;
    /** 5: a retained value; 1 when the attribute holds none. */
    virtual VornResultType getValue (VornAttributeValue_I** out) = 0;

protected:
    ~VornAttribute_I() = default;
};

/** A collection of named, typed values. */
class VornAttributeSet_I : public virtual VornObject_I
{
public:
    /* 1 */ virtual VornAccessType getAccess() = 0;
    /* 2 */ virtual VornDataType getAttributeType (const char* name) = 0;
    /* 3 */ virtual VornResultType getAttributeValue (const char* name, VornAttributeValue_I** out) = 0;
    /* 4 */ virtual VornResultType getAttributeAsBoolean (const char* name, bool* out) = 0;
    /* 5 */ virtual VornResultType getAttributeAsSInteger (const char* name, int* out) = 0;
    /* 6 */ virtual VornResultType getAttributeAsS64Integer (const char* name, int64_t* out) = 0;
    /* 7 */ virtual VornResultType getAttributeAsUInteger (const char* name, unsigned int* out) = 0;
    /* 8 */ virtual VornResultType getAttributeAsReal (const char* name, double* out) = 0;
    /* 9 */ virtual VornResultType setAttributeFromText (const char* name, const char* value, VornAccessType access) = 0;
    /* 10 */ virtual VornResultType setAttributeFromBoolean (const char* name, bool value, VornAccessType access) = 0;
    /* 11 */ virtual VornResultType setAttributeFromSInteger (const char* name, int value, VornAccessType access) = 0;
    /* 12 */ virtual VornResultType setAttributeFromS64Integer (const char* name, int64_t value, VornAccessType access) = 0;
    /* 13 */ virtual VornResultType setAttributeFromUInteger (const char* name, unsigned int value, VornAccessType access) = 0;
    /* 14 */ virtual VornResultType setAttributeFromReal (const char* name, double value, VornAccessType access) = 0;
    /** 15: raw bytes; null data or size 0 removes the attribute of that name. */
    /* 15 */ virtual VornResultType setAttributeFromBinary (const char* name, const char* data, unsigned int size, VornAccessType access) = 0;
    /* 16 */ virtual unsigned int getAttributeCount() = 0;
    /* 17 */ virtual VornResultType getAttributeIterator (VornObjectIterator_I<VornAttribute_I>** out) = 0;
    /** 18: a new set (count 1) sharing every attribute whose name contains the text. */
    /* 18 */ virtual VornResultType getAttributeSubset (const char* text, VornAttributeSet_I** out) = 0;
    /** 19: copies every attribute of a `VornPluginCommon::VornAttributeSet` in; 15 for a foreign set. */
    /* 19 */ virtual VornResultType setAttributeSubset (const char* text, VornAttributeSet_I* set) = 0;

protected:
    ~VornAttributeSet_I() = default;
};

/** The listener through which a plug-in reports the progress and end of a device command
    that answered 11. Result 11 = still going; 0 = done; anything else = failed. The result
    set's reference (when not null) passes to the listener. */
class VornCommandProgressListener_I : public virtual VornObject_I
{
public:
    /* 1 */ virtual void progress (VornResultType result, unsigned int current, unsigned int total, VornAttributeSet_I* resultSet) = 0;

protected:
    ~VornCommandProgressListener_I() = default;
};

/** The plug-in's device object: three operations of its own, and the
    device's attributes through its virtual `VornAttributeSet_I` base. `getInterface`
    answers "VornDevice_I", "VornAttributeSet_I" and "VornObject_I". */
class VornDevice_I : public virtual VornAttributeSet_I
{
public:
    /** 1: 0 complete; 11 continues through the listener; other values fail (the result
        set may hold "error.code" (SInteger) and "error.reason" (text)). */
    virtual VornResultType doCommand (const char* command, VornAttributeSet_I* input, VornAttributeSet_I** result,
                                      VornCommandProgressListener_I* listener) = 0;
    /** 2: sets `*committed` when the last write of that key reached the device. */
    virtual VornResultType isCommitted (const char* key, bool* committed) = 0;
    /** 3: true while the plug-in is still working on the device. */
    virtual bool isBusy() = 0;

protected:
    ~VornDevice_I() = default;
};

/** The object a plug-in library's open entry point gives back. The program calls
    operation 1 once after open and operation 4 once per pass of its device-manager thread. */
class VornPlugin_I : public virtual VornObject_I
{
public:
    /* 1 */ virtual VornResultType start() = 0;
    /* 2 */ virtual VornResultType stop() = 0;
    /* 3 */ virtual VornResultType getPluginAttributes (VornAttributeSet_I** out) = 0;
    /* 4 */ virtual VornResultType service() = 0;

protected:
    ~VornPlugin_I() = default;
};

/** The services object handed to each plug-in at open. Its `getInterface` answers
    "LinkoraServices" (any letter case); its retain and release count nothing. */
class VornServices_I : public virtual VornObject_I
{
public:
    /** 1: version 0 stores the `VornServices_I` interface, version 1 the
        `VornServices_v1_I` interface (which is a `VornServices_I` and a
        `VornAttributeSet_I`); a higher version answers 3 and leaves `out` alone. */
    virtual VornResultType getServicesInterface (unsigned int version, void** out) = 0;
    /** 2: answers 1. */
    virtual unsigned int getServicesVersion() = 0;

protected:
    ~VornServices_I() = default;
};

/** Version 1 of the services: the published attribute set ("data.path", "log.level",
    "log.encryptionDisabled", "app.version") and the device-event callback. */
class VornServices_v1_I : public virtual VornServices_I, public virtual VornAttributeSet_I
{
public:
    /** 1: event 1 attached, 0 removed, 3 error (see the event codes above). */
    virtual void deviceEventNotify (VornObject_I* device, int event, VornAttributeSet_I* info) = 0;

protected:
    ~VornServices_v1_I() = default;
};

// ---------------------------------------------------------------------------------------
// Entry points every plug-in library exports (extern "C", looked up by name).

extern "C"
{
    /** "VornPluginOpen": stores a retained plug-in object (`VornPlugin_I*`) in `*plugin`. */
    typedef VornResultType (*VornPluginOpenProc) (VornServices_I* services, const char* options, void** plugin);
    /** "VornPluginClose": once per loaded library at shutdown. */
    typedef VornResultType (*VornPluginCloseProc)();
    /** "VornPluginGetAttributes": a retained reference to the plug-in's own attribute set. */
    typedef VornResultType (*VornPluginGetAttributesProc) (VornAttributeSet_I** out);
}

#define VORN_PLUGIN_OPEN_NAME "VornPluginOpen"
#define VORN_PLUGIN_CLOSE_NAME "VornPluginClose"
#define VORN_PLUGIN_GET_ATTRIBUTES_NAME "VornPluginGetAttributes"

#if defined(_WIN32)
  #define VORN_PLUGIN_EXPORT extern "C" __declspec (dllexport)
#else
  #define VORN_PLUGIN_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

/** Asks an object for an interface by name; null when it has none. The answer is retained. */
template <class T>
inline T* vornQueryInterface (VornObject_I* object, const char* name)
{
    void* out = nullptr;
    if (object == nullptr || object->getInterface (name, &out) != VornResult_Success)
        return nullptr;
    return static_cast<T*> (out);
}
