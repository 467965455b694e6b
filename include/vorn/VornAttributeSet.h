#pragma once

// The one implementation of the attribute set, exported by the shared library
// "libvornattributes.so" that the program and every plug-in link.
//
// Any thread may call any operation. Each set has a map lock and a count lock, taken in
// that order. Attributes, values and iterators guard their own counts.

#include "VornPlugin.h"

#if defined(_WIN32)
  #define VORN_ATTRIBUTES_API
#else
  #define VORN_ATTRIBUTES_API __attribute__ ((visibility ("default")))
#endif

namespace VornPluginCommon
{
/** The per-entry metadata: the dirty flag. */
struct AttributeMetadata
{
    bool dirty = false;
};

class VORN_ATTRIBUTES_API VornAttributeSet : public virtual VornAttributeSet_I, public virtual VornObject_I
{
public:
    /** Count 1 (the creator's), empty map, access 65535. */
    VornAttributeSet();
    explicit VornAttributeSet (VornAccessType access);

    VornAttributeSet (const VornAttributeSet&) = delete;
    VornAttributeSet& operator= (const VornAttributeSet&) = delete;

    /** "VornAttributeSet". */
    static const char* const m_class_name;

    // VornObject_I
    const char* getClassName() const override;
    VornResultType getInterface (const char* name, void** out) override;
    int retain() override;
    int release() override;

    // VornAttributeSet_I (the virtual setters mark the entry dirty)
    VornAccessType getAccess() override;
    VornDataType getAttributeType (const char* name) override;
    VornResultType getAttributeValue (const char* name, VornAttributeValue_I** out) override;
    VornResultType getAttributeAsBoolean (const char* name, bool* out) override;
    VornResultType getAttributeAsSInteger (const char* name, int* out) override;
    VornResultType getAttributeAsS64Integer (const char* name, int64_t* out) override;
    VornResultType getAttributeAsUInteger (const char* name, unsigned int* out) override;
    VornResultType getAttributeAsReal (const char* name, double* out) override;
    VornResultType setAttributeFromText (const char* name, const char* value, VornAccessType access) override;
    VornResultType setAttributeFromBoolean (const char* name, bool value, VornAccessType access) override;
    VornResultType setAttributeFromSInteger (const char* name, int value, VornAccessType access) override;
    VornResultType setAttributeFromS64Integer (const char* name, int64_t value, VornAccessType access) override;
    VornResultType setAttributeFromUInteger (const char* name, unsigned int value, VornAccessType access) override;
    VornResultType setAttributeFromReal (const char* name, double value, VornAccessType access) override;
    VornResultType setAttributeFromBinary (const char* name, const char* data, unsigned int size, VornAccessType access) override;
    unsigned int getAttributeCount() override;
    VornResultType getAttributeIterator (VornObjectIterator_I<VornAttribute_I>** out) override;
    VornResultType getAttributeSubset (const char* text, VornAttributeSet_I** out) override;
    VornResultType setAttributeSubset (const char* text, VornAttributeSet_I* set) override;

    // The setters with a dirty flag. A null name, or a null text value, is refused with 2.
    VornResultType setAttributeFromText (const char* name, const char* value, bool dirty, VornAccessType access);
    VornResultType setAttributeFromBoolean (const char* name, bool value, bool dirty, VornAccessType access);
    VornResultType setAttributeFromSInteger (const char* name, int value, bool dirty, VornAccessType access);
    VornResultType setAttributeFromS64Integer (const char* name, int64_t value, bool dirty, VornAccessType access);
    VornResultType setAttributeFromUInteger (const char* name, unsigned int value, bool dirty, VornAccessType access);
    VornResultType setAttributeFromReal (const char* name, double value, bool dirty, VornAccessType access);
    VornResultType setAttributeFromBinary (const char* name, const char* data, unsigned int size, bool dirty, VornAccessType access);

    /** Dirty flags; an absent name changes nothing (isDirty answers false). */
    void clean (const char* name);
    void dirty (const char* name);
    bool isDirty (const char* name);

    /** {false} for an absent name. */
    AttributeMetadata getAttributeMetadata (const char* name);
    /** 0, or 1 for an absent name. */
    VornResultType setAttributeMetadata (const char* name, AttributeMetadata& metadata);

protected:
    /** Objects are destroyed by `release`. Destroying a set releases every attribute. */
    virtual ~VornAttributeSet();

private:
    VornResultType getAttribute (const char* name, VornAttribute_I** out);
    VornResultType setUniqueAttribute (const char* name, VornAttribute_I* attribute, bool dirty);
    VornResultType createAttributeObject (VornAttribute_I** out, const char* name, const void* data, VornAccessType access,
                                          VornDataType type, unsigned int size);
    template <typename T>
    VornResultType getFixed (const char* name, T* out);
    VornResultType setFixed (const char* name, const void* data, unsigned int size, VornDataType type, bool dirty,
                             VornAccessType access);

    struct Impl;
    Impl* m_impl;
};
} // namespace VornPluginCommon
