// The attribute set, its attribute, value and iterator objects.
// Built into the shared library "libvornattributes.so": no JUCE, no program code.

#include "vorn/VornAttributeSet.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace VornPluginCommon
{
namespace
{
/** The counting and interface look-up that every small object of the set shares: it answers
    its own interface (Derived::interfaceName) and "VornObject_I", starts with one reference
    and deletes itself when the last one goes. */
template <class Derived, class Interface>
class CountedObject : public Interface
{
public:
    // A successful look-up gives the caller a reference that it must release. Names are compared
    // with case, and an unknown or null name sets `*out` to null.
    VornResultType getInterface (const char* name, void** out) override
    {
        if (out == nullptr)
            return VornResult_InvalidArgument;
        const bool own = name != nullptr && std::strcmp (name, Derived::interfaceName) == 0;
        if (own || (name != nullptr && std::strcmp (name, VORN_IID_OBJECT) == 0))
        {
            // The pointer is cast to the very interface asked for before it becomes void*, because
            // the caller casts it back to that type and the two addresses need not be equal.
            retain();
            *out = own ? static_cast<void*> (static_cast<Interface*> (this)) : static_cast<void*> (static_cast<VornObject_I*> (this));
            return VornResult_Success;
        }
        *out = nullptr;
        return VornResult_UnknownInterface;
    }

    int retain() override { return ++m_count; }

    // Once this has answered 0 the object is gone, and the caller must not touch it again.
    int release() override
    {
        // The new count is kept in a local, because m_count no longer exists after the delete. The
        // atomic decrement lets just one thread see 0.
        const int n = --m_count;
        if (n == 0)
            delete static_cast<Derived*> (this);
        return n;
    }

protected:
    // Protected, so nobody can delete through this base. release casts to Derived first, which
    // runs the right destructor.
    ~CountedObject() = default;

private:
    // The first reference belongs to whoever created the object; it is passed on, not added to,
    // when a set or another object takes it over.
    std::atomic<int> m_count { 1 };
};

/** The stored bytes of one attribute; never changed after creation. */
class VornAttributeValue final : public CountedObject<VornAttributeValue, VornAttributeValue_I>
{
public:
    static constexpr const char* interfaceName = VORN_IID_ATTRIBUTE_VALUE;

    /** Takes over the buffer (allocated with new[]). */
    VornAttributeValue (char* data, unsigned int size, bool text) : m_data (data), m_size (size), m_text (text) {}

    const char* getClassName() const override { return "VornAttributeValue"; }

    // The pointer stays good only as long as the caller holds a reference to this value, since the
    // destructor frees the buffer.
    const char* getData() override { return m_data; }
    unsigned int getSize() override { return m_size; }
    bool isText() override { return m_text; }

private:
    // The destructor is private so that release is the one way to end the object; the base needs
    // friendship to reach it.
    friend class CountedObject<VornAttributeValue, VornAttributeValue_I>;
    ~VornAttributeValue()
    {
        if (m_size != 0)
            delete[] m_data;
    }

    char* m_data;
    // For text this includes the terminating zero: "abc" has size 4.
    unsigned int m_size;
    bool m_text;
};

class VornAttribute final : public CountedObject<VornAttribute, VornAttribute_I>
{
public:
    static constexpr const char* interfaceName = VORN_IID_ATTRIBUTE;

    /** Takes over one reference of the value (which may be null). */
    VornAttribute (const char* name, VornAccessType access, VornDataType type, VornAttributeValue_I* value)
        : m_name (name), m_access (access), m_type (type), m_value (value)
    {
    }

    const char* getClassName() const override { return "VornAttribute"; }

    const char* getName() override { return m_name.c_str(); }
    VornAccessType getAccess() override { return m_access; }
    VornDataType getDataType() override { return m_type; }
    const char* getInfoText() override { return ""; }

    // The caller receives a reference of its own, so the value outlives the attribute if need be.
    // An attribute without a value answers NoValue and sets `*out` to null.
    VornResultType getValue (VornAttributeValue_I** out) override
    {
        if (out == nullptr)
            return VornResult_InvalidArgument;
        if (m_value == nullptr)
        {
            std::printf ("attribute value not found\n");
            *out = nullptr;
            return VornResult_NoValue;
        }
        m_value->retain();
        *out = m_value;
        return VornResult_Success;
    }

private:
    friend class CountedObject<VornAttribute, VornAttribute_I>;
    // Gives back the one reference taken over in the constructor; callers that got the value from
    // getValue still hold theirs.
    ~VornAttribute()
    {
        if (m_value != nullptr)
            m_value->release();
    }

    // The fields are const, so a changed attribute is a new object put in place of the old one. A
    // reader that still holds the old object keeps a matching name, type and value without a lock.
    const std::string m_name;
    const VornAccessType m_access;
    const VornDataType m_type;
    VornAttributeValue_I* const m_value;
};

/** An iteration over a snapshot of attribute references in name order. */
class VornAttributeSetIterator final : public CountedObject<VornAttributeSetIterator, VornObjectIterator_I<VornAttribute_I>>
{
public:
    static constexpr const char* interfaceName = VORN_IID_OBJECT_ITERATOR;

    /** Takes over the references in the list. */
    explicit VornAttributeSetIterator (std::vector<VornAttribute_I*>&& snapshot) : m_items (std::move (snapshot)) {}

    const char* getClassName() const override { return "VornAttributeSetIterator"; }

    // With a null `out` the cursor still moves on, which skips an item. Over two items the first
    // two calls answer Success and the third NoMoreItems with `*out` null.
    VornResultType next (VornAttribute_I** out) override
    {
        std::lock_guard<std::mutex> lock (m_cursorLock);
        if (m_cursor >= m_items.size())
        {
            if (out != nullptr)
                *out = nullptr;
            return VornResult_NoMoreItems;
        }
        // Reading and advancing under one lock keeps two threads that share the iterator from
        // getting the same item.
        VornAttribute_I* attribute = m_items[m_cursor++];
        if (out != nullptr)
        {
            attribute->retain();
            *out = attribute;
        }
        return VornResult_Success;
    }

    // With a shared iterator another thread may take the last item after this answer, so a loop
    // should rely on the result of next.
    bool hasNext() override
    {
        std::lock_guard<std::mutex> lock (m_cursorLock);
        return m_cursor < m_items.size();
    }

private:
    friend class CountedObject<VornAttributeSetIterator, VornObjectIterator_I<VornAttribute_I>>;
    // Releases the whole list, including items already handed out: next gave its callers
    // references of their own.
    ~VornAttributeSetIterator()
    {
        for (auto* attribute : m_items)
            attribute->release();
    }

    // Guards the cursor alone; the list does not change between construction and destruction.
    std::mutex m_cursorLock;
    std::vector<VornAttribute_I*> m_items;
    size_t m_cursor = 0;
};

// The dirty mark sits here and not in the attribute because sets can share one attribute object,
// as a subset does with its source, and each set needs its own mark.
struct Entry
{
    VornAttribute_I* attribute;  // one reference held by the entry
    bool dirty;
};

// Stored bytes of the fixed-size types. Text and binary fall to 0 here, since
// createAttributeObject takes their width from the data or the caller.
constexpr unsigned int widthOf (VornDataType type)
{
    switch (type)
    {
        case VornDataType_Boolean: return 1;
        case VornDataType_SInteger:
        case VornDataType_UInteger: return 4;
        case VornDataType_Real:
        case VornDataType_S64Integer: return 8;
        default: return 0;
    }
}
} // namespace

struct VornAttributeSet::Impl
{
    explicit Impl (VornAccessType a) : access (a) {}

    const VornAccessType access;
    std::mutex countLock;
    // Guards the map and the dirty marks in its entries, while countLock guards the reference
    // count.
    std::mutex mapLock;  // taken before countLock
    int count = 1;
    std::map<std::string, Entry> map;
    // Mirrors the map's size and is stored under mapLock after each insertion or removal, so that
    // the count can be read without a lock.
    std::atomic<unsigned int> entries { 0 };
};

// Doubles as an identity test: setAttributeSubset accepts a set only when its class name has this
// text.
const char* const VornAttributeSet::m_class_name = "VornAttributeSet";

VornAttributeSet::VornAttributeSet() : VornAttributeSet (VornAccess_All) {}

VornAttributeSet::VornAttributeSet (VornAccessType access) : m_impl (new Impl (access)) {}

VornAttributeSet::~VornAttributeSet()
{
    {
        // The guard's scope closes before m_impl is deleted, since it has to unlock a mutex that
        // still exists.
        std::lock_guard<std::mutex> lock (m_impl->countLock);
        // Drops the references held by the entries. An attribute that a caller, an iterator or
        // another set still holds lives on.
        for (auto& item : m_impl->map)
            item.second.attribute->release();
        m_impl->map.clear();
    }
    delete m_impl;
}

const char* VornAttributeSet::getClassName() const { return m_class_name; }

// As with the small objects, success costs a reference. retain is virtual, so a derived class with
// its own counting, such as PluginServices, decides what that reference means.
VornResultType VornAttributeSet::getInterface (const char* name, void** out)
{
    if (out == nullptr)
        return VornResult_InvalidArgument;
    if (name != nullptr && std::strcmp (name, VORN_IID_ATTRIBUTE_SET) == 0)
    {
        retain();
        *out = static_cast<VornAttributeSet_I*> (this);
        return VornResult_Success;
    }
    if (name != nullptr && std::strcmp (name, VORN_IID_OBJECT) == 0)
    {
        retain();
        *out = static_cast<VornObject_I*> (this);
        return VornResult_Success;
    }
    *out = nullptr;
    return VornResult_UnknownInterface;
}

int VornAttributeSet::retain()
{
    std::lock_guard<std::mutex> lock (m_impl->countLock);
    return ++m_impl->count;
}

// Deletes the set when the last reference goes, so a set counted here must come from new.
int VornAttributeSet::release()
{
    int n;
    {
        // The guard must end before the delete below: the destructor locks countLock again, and
        // std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> lock (m_impl->countLock);
        n = --m_impl->count;
    }
    if (n == 0)
        delete this;
    return n;
}

VornAccessType VornAttributeSet::getAccess() { return m_impl->access; }

// `out` must point to a variable. Success hands over a reference; a null or unknown name sets
// `*out` to null.
VornResultType VornAttributeSet::getAttribute (const char* name, VornAttribute_I** out)
{
    std::lock_guard<std::mutex> lock (m_impl->mapLock);
    if (name != nullptr)
    {
        auto it = m_impl->map.find (name);
        if (it != m_impl->map.end())
        {
            // Retained while mapLock is held. Otherwise another thread could replace the attribute
            // between the look-up and the retain and drop its last reference.
            it->second.attribute->retain();
            *out = it->second.attribute;
            return VornResult_Success;
        }
    }
    *out = nullptr;
    return VornResult_NotFound;
}

// An unknown name answers None. The reference from getAttribute is needed just long enough to read
// the type.
VornDataType VornAttributeSet::getAttributeType (const char* name)
{
    VornAttribute_I* attribute = nullptr;
    if (getAttribute (name, &attribute) != VornResult_Success)
        return VornDataType_None;
    const VornDataType type = attribute->getDataType();
    attribute->release();
    return type;
}

VornResultType VornAttributeSet::getAttributeValue (const char* name, VornAttributeValue_I** out)
{
    if (out == nullptr)
        return VornResult_InvalidArgument;
    VornAttribute_I* attribute = nullptr;
    if (getAttribute (name, &attribute) != VornResult_Success)
    {
        *out = nullptr;
        return VornResult_NotFound;
    }
    const VornResultType result = attribute->getValue (out);
    // The value stays valid after this, because getValue has already given the caller a separate
    // reference to it.
    attribute->release();
    return result;
}

// Copies the first sizeof (T) stored bytes into `out`. On failure `out` is left as it was, so a
// caller can preset a default; with a null `out` the call merely tests that the name exists and is
// wide enough. A Boolean's single byte read as an SInteger answers ValueTooNarrow.
template <typename T>
VornResultType VornAttributeSet::getFixed (const char* name, T* out)
{
    VornAttribute_I* attribute = nullptr;
    if (getAttribute (name, &attribute) != VornResult_Success)
        return VornResult_NotFound;
    VornAttributeValue_I* value = nullptr;
    VornResultType result = attribute->getValue (&value);
    if (result == VornResult_Success)
    {
        // The stored type is not checked (a UInteger reads through the SInteger getter),
        // but a getter never reads past the stored bytes.
        if (value->getSize() < sizeof (T) || value->getData() == nullptr)
            result = VornResult_ValueTooNarrow;
        else if (out != nullptr)
            std::memcpy (out, value->getData(), sizeof (T));
        value->release();
    }
    attribute->release();
    return result;
}

VornResultType VornAttributeSet::getAttributeAsBoolean (const char* name, bool* out)
{
    // Read into a byte and then compared, because a bool must not be filled with a stored byte
    // other than 0 or 1. The text "0" reads as true: its first byte is the character, not zero.
    unsigned char byte = 0;
    const VornResultType result = getFixed (name, &byte);
    if (result == VornResult_Success && out != nullptr)
        *out = byte != 0;
    return result;
}

// These need 4 or 8 stored bytes according to the output type, and they copy without converting: a
// Real read as an S64Integer gives its bit pattern, not a rounded number.
VornResultType VornAttributeSet::getAttributeAsSInteger (const char* name, int* out) { return getFixed (name, out); }
VornResultType VornAttributeSet::getAttributeAsS64Integer (const char* name, int64_t* out) { return getFixed (name, out); }
VornResultType VornAttributeSet::getAttributeAsUInteger (const char* name, unsigned int* out) { return getFixed (name, out); }
VornResultType VornAttributeSet::getAttributeAsReal (const char* name, double* out) { return getFixed (name, out); }

// Builds an attribute with one reference, which goes to the caller. The data is copied, so the
// source need not outlive the call.
VornResultType VornAttributeSet::createAttributeObject (VornAttribute_I** out, const char* name, const void* data,
                                                        VornAccessType access, VornDataType type, unsigned int size)
{
    *out = nullptr;
    // The given size counts for binary data alone. Text is measured with its terminating zero, so
    // "run" takes 4 bytes, and the fixed types use widthOf whatever the caller passed.
    unsigned int width = size;
    if (type == VornDataType_Text)
        width = data != nullptr ? static_cast<unsigned int> (std::strlen (static_cast<const char*> (data)) + 1) : 0;
    else if (type != VornDataType_Binary)
        width = widthOf (type);

    VornAttributeValue_I* value = nullptr;
    if (data != nullptr)
    {
        // The nothrow form turns a failed allocation into a result code that the callers can pass
        // on.
        char* buffer = new (std::nothrow) char[width == 0 ? 1 : width]();
        if (buffer == nullptr)
            return VornResult_InvalidArgument;
        std::memcpy (buffer, data, width);
        value = new (std::nothrow) VornAttributeValue (buffer, width, type == VornDataType_Text);
        if (value == nullptr)
        {
            // No value object took the buffer over, so it has to be freed here.
            delete[] buffer;
            return VornResult_InvalidArgument;
        }
    }
    auto* attribute = new (std::nothrow) VornAttribute (name, access, type, value);
    if (attribute == nullptr)
    {
        // The attribute would have taken over this reference. Releasing it also frees the buffer,
        // which by now belongs to the value.
        if (value != nullptr)
            value->release();
        return VornResult_InvalidArgument;
    }
    *out = attribute;
    return VornResult_Success;
}

// Takes over the caller's reference to `attribute` and stores it under `name`, replacing the
// attribute there, if any, together with its dirty mark. `name` must not be null; it may point
// into the attribute itself, as the map copies it into its key.
VornResultType VornAttributeSet::setUniqueAttribute (const char* name, VornAttribute_I* attribute, bool dirty)
{
    VornAttribute_I* old = nullptr;
    {
        std::lock_guard<std::mutex> lock (m_impl->mapLock);
        auto it = m_impl->map.find (name);
        if (it != m_impl->map.end())
        {
            // Kept for release after the lock, so that a destructor set off by the last reference
            // does not run while other threads wait for the map. It may be the same object as the
            // new one when a set is copied into itself; the entry then still keeps one reference.
            old = it->second.attribute;
            it->second = Entry { attribute, dirty };
        }
        else
        {
            m_impl->map.emplace (name, Entry { attribute, dirty });
            // Stored only on insertion, since a replacement leaves the number of entries
            // unchanged.
            m_impl->entries.store (static_cast<unsigned int> (m_impl->map.size()));
        }
    }
    if (old != nullptr)
        old->release();
    return VornResult_Success;
}

// Common path of the typed setters: a fresh attribute is built and then swapped in, so a name may
// change its type from one write to the next. If building fails, the earlier attribute stays.
VornResultType VornAttributeSet::setFixed (const char* name, const void* data, unsigned int size, VornDataType type,
                                           bool dirty, VornAccessType access)
{
    // Null data is refused, so a null text neither stores nor removes anything.
    if (name == nullptr || data == nullptr)
        return VornResult_InvalidArgument;
    VornAttribute_I* attribute = nullptr;
    const VornResultType result = createAttributeObject (&attribute, name, data, access, type, size);
    if (result != VornResult_Success)
        return result;
    return setUniqueAttribute (name, attribute, dirty);
}

VornResultType VornAttributeSet::setAttributeFromText (const char* name, const char* value, bool dirty, VornAccessType access)
{
    // The size of 0 is a placeholder; the width comes from the text's own length.
    return setFixed (name, value, 0, VornDataType_Text, dirty, access);
}

VornResultType VornAttributeSet::setAttributeFromBoolean (const char* name, bool value, bool dirty, VornAccessType access)
{
    // Stored as one byte holding 0 or 1, which does not depend on the compiler's size for bool.
    const unsigned char byte = value ? 1 : 0;
    return setFixed (name, &byte, 1, VornDataType_Boolean, dirty, access);
}

VornResultType VornAttributeSet::setAttributeFromSInteger (const char* name, int value, bool dirty, VornAccessType access)
{
    return setFixed (name, &value, 4, VornDataType_SInteger, dirty, access);
}

VornResultType VornAttributeSet::setAttributeFromS64Integer (const char* name, int64_t value, bool dirty, VornAccessType access)
{
    return setFixed (name, &value, 8, VornDataType_S64Integer, dirty, access);
}

VornResultType VornAttributeSet::setAttributeFromUInteger (const char* name, unsigned int value, bool dirty, VornAccessType access)
{
    return setFixed (name, &value, 4, VornDataType_UInteger, dirty, access);
}

VornResultType VornAttributeSet::setAttributeFromReal (const char* name, double value, bool dirty, VornAccessType access)
{
    return setFixed (name, &value, 8, VornDataType_Real, dirty, access);
}

// Null data or a size of 0 removes the attribute along with its dirty mark, and answers Success
// even when the name was not there. Other data is copied and stored.
VornResultType VornAttributeSet::setAttributeFromBinary (const char* name, const char* data, unsigned int size, bool dirty,
                                                         VornAccessType access)
{
    if (name == nullptr)
        return VornResult_InvalidArgument;
    if (data == nullptr || size == 0)
    {
        VornAttribute_I* old = nullptr;
        {
            std::lock_guard<std::mutex> lock (m_impl->mapLock);
            auto it = m_impl->map.find (name);
            if (it != m_impl->map.end())
            {
                // The pointer is taken out first, because erase destroys the entry that holds it;
                // the reference is given back once the lock is released.
                old = it->second.attribute;
                m_impl->map.erase (it);
                m_impl->entries.store (static_cast<unsigned int> (m_impl->map.size()));
            }
        }
        if (old != nullptr)
            old->release();
        return VornResult_Success;
    }
    return setFixed (name, data, size, VornDataType_Binary, dirty, access);
}

// The setters without a dirty argument forward to the ones above with true, so a plain write marks
// the attribute as changed.
VornResultType VornAttributeSet::setAttributeFromText (const char* name, const char* value, VornAccessType access)
{
    return setAttributeFromText (name, value, true, access);
}
VornResultType VornAttributeSet::setAttributeFromBoolean (const char* name, bool value, VornAccessType access)
{
    return setAttributeFromBoolean (name, value, true, access);
}
VornResultType VornAttributeSet::setAttributeFromSInteger (const char* name, int value, VornAccessType access)
{
    return setAttributeFromSInteger (name, value, true, access);
}
VornResultType VornAttributeSet::setAttributeFromS64Integer (const char* name, int64_t value, VornAccessType access)
{
    return setAttributeFromS64Integer (name, value, true, access);
}
VornResultType VornAttributeSet::setAttributeFromUInteger (const char* name, unsigned int value, VornAccessType access)
{
    return setAttributeFromUInteger (name, value, true, access);
}
VornResultType VornAttributeSet::setAttributeFromReal (const char* name, double value, VornAccessType access)
{
    return setAttributeFromReal (name, value, true, access);
}
VornResultType VornAttributeSet::setAttributeFromBinary (const char* name, const char* data, unsigned int size, VornAccessType access)
{
    return setAttributeFromBinary (name, data, size, true, access);
}

// Takes no lock, so the number may be out of date as soon as another thread writes.
unsigned int VornAttributeSet::getAttributeCount() { return m_impl->entries.load(); }

// Hands out an iterator over the attributes as they are now, in name order. It holds references of
// its own, so later writes and removals neither show up in it nor invalidate it.
VornResultType VornAttributeSet::getAttributeIterator (VornObjectIterator_I<VornAttribute_I>** out)
{
    if (out == nullptr)
        return VornResult_InvalidArgument;
    std::lock_guard<std::mutex> mapLock (m_impl->mapLock);
    // retain and release lock countLock themselves, so both have to be called outside the inner
    // guard below.
    retain();
    std::vector<VornAttribute_I*> snapshot;
    try
    {
        std::lock_guard<std::mutex> countLock (m_impl->countLock);
        // The reservation may throw, but before any attribute is retained. After it push_back
        // needs no new memory, so the snapshot lists exactly the references that were taken.
        snapshot.reserve (m_impl->map.size());
        for (auto& item : m_impl->map)
        {
            item.second.attribute->retain();
            snapshot.push_back (item.second.attribute);
        }
    }
    catch (...)
    {
        // By now the inner guard has been unwound, so the release of the set that follows can lock
        // countLock.
        for (auto* attribute : snapshot)
            attribute->release();
        *out = nullptr;
        release();
        return VornResult_IteratorFailed;
    }
    auto* iterator = new (std::nothrow) VornAttributeSetIterator (std::move (snapshot));
    // The set's count cannot reach 0 here: the caller holds a reference.
    release();
    if (iterator == nullptr)
    {
        // When the allocation gives null the constructor never runs and nothing is moved out, so
        // the snapshot still holds the references to give back.
        for (auto* attribute : snapshot)
            attribute->release();
        *out = nullptr;
        return VornResult_IteratorFailed;
    }
    *out = iterator;
    return VornResult_Success;
}

// Collects the attributes whose name contains `text` anywhere, with case: "goal" matches
// "device.display.goal". A null or empty text matches every name. The result is a new set that the
// caller must release; it shares the attribute objects with this one, and its entries start out
// clean.
VornResultType VornAttributeSet::getAttributeSubset (const char* text, VornAttributeSet_I** out)
{
    if (out == nullptr)
        return VornResult_InvalidArgument;
    VornObjectIterator_I<VornAttribute_I>* iterator = nullptr;
    const VornResultType result = getAttributeIterator (&iterator);
    if (result != VornResult_Success)
    {
        *out = nullptr;
        return result;
    }
    // Starts with one reference, the one handed to the caller at the end.
    auto* subset = new VornAttributeSet (VornAccess_All);
    const std::string needle = text != nullptr ? text : "";
    VornAttribute_I* attribute = nullptr;
    while (iterator->next (&attribute) == VornResult_Success)
    {
        // The text belongs to the attribute, so it is used before the reference is given up.
        const char* name = attribute->getName();
        if (std::string (name).find (needle) != std::string::npos)
            subset->setUniqueAttribute (name, attribute, false);  // takes over the reference
        else
            attribute->release();
    }
    iterator->release();
    *out = subset;
    return VornResult_Success;
}

// Copies the attributes of `set` into this one by sharing the objects. Names found in both are
// replaced, and names found only here stay. A class that answers another class name, as
// PluginServices does, is refused as a source.
VornResultType VornAttributeSet::setAttributeSubset (const char*, VornAttributeSet_I* set)
{
    if (set == nullptr || std::strcmp (set->getClassName(), m_class_name) != 0)
        return VornResult_UnknownInterface;
    if (set->getAttributeCount() == 0)
        return VornResult_Success;
    VornObjectIterator_I<VornAttribute_I>* iterator = nullptr;
    // The source's lock is held just while the snapshot is made. The writes below then lock this
    // set alone, so two sets copied into each other by two threads do not block one another.
    const VornResultType result = set->getAttributeIterator (&iterator);
    if (result != VornResult_Success)
        return result;
    VornAttribute_I* attribute = nullptr;
    // The entries are marked dirty here whatever their mark was in the source.
    while (iterator->next (&attribute) == VornResult_Success)
        setUniqueAttribute (attribute->getName(), attribute, true);  // takes over the reference
    iterator->release();
    return VornResult_Success;
}

// Lowers the mark in this set alone and leaves the value untouched; an unknown name is ignored.
void VornAttributeSet::clean (const char* name)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock (m_impl->mapLock);
    auto it = m_impl->map.find (name);
    if (it != m_impl->map.end())
        it->second.dirty = false;
}

void VornAttributeSet::dirty (const char* name)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock (m_impl->mapLock);
    auto it = m_impl->map.find (name);
    if (it != m_impl->map.end())
        it->second.dirty = true;
}

// False covers a clean attribute, an unknown name and a null name alike, so it does not prove that
// the attribute exists.
bool VornAttributeSet::isDirty (const char* name)
{
    if (name == nullptr)
        return false;
    std::lock_guard<std::mutex> lock (m_impl->mapLock);
    auto it = m_impl->map.find (name);
    return it != m_impl->map.end() && it->second.dirty;
}

// Gives no sign of a missing name: the result is then simply not dirty. setAttributeMetadata does
// report it.
AttributeMetadata VornAttributeSet::getAttributeMetadata (const char* name)
{
    AttributeMetadata metadata;
    metadata.dirty = isDirty (name);
    return metadata;
}

// Changes the mark of an existing entry and never creates one. A missing name answers NoValue
// here, where getAttribute answers NotFound.
VornResultType VornAttributeSet::setAttributeMetadata (const char* name, AttributeMetadata& metadata)
{
    if (name == nullptr)
        return VornResult_NoValue;
    std::lock_guard<std::mutex> lock (m_impl->mapLock);
    auto it = m_impl->map.find (name);
    if (it == m_impl->map.end())
        return VornResult_NoValue;
    it->second.dirty = metadata.dirty;
    return VornResult_Success;
}
} // namespace VornPluginCommon
