#pragma once

// A counted pointer to a plug-in boundary object (program side only):
// constructing or copying from a non-null pointer retains, destroying releases, assigning
// retains the new object before releasing the old one.

#include "vorn/VornPlugin.h"

#include <utility>

template <class T>
class VornObjectPtr
{
public:
    VornObjectPtr() noexcept = default;
    VornObjectPtr (std::nullptr_t) noexcept {}

    /** Retains the object. */
    VornObjectPtr (T* object) noexcept : m_object (object)
    {
        if (m_object != nullptr)
            m_object->retain();
    }

    VornObjectPtr (const VornObjectPtr& other) noexcept : VornObjectPtr (other.m_object) {}
    VornObjectPtr (VornObjectPtr&& other) noexcept : m_object (std::exchange (other.m_object, nullptr)) {}

    ~VornObjectPtr()
    {
        if (m_object != nullptr)
            m_object->release();
    }

    VornObjectPtr& operator= (const VornObjectPtr& other) noexcept { return *this = other.m_object; }

    VornObjectPtr& operator= (VornObjectPtr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = std::exchange (m_object, std::exchange (other.m_object, nullptr));
            if (old != nullptr)
                old->release();
        }
        return *this;
    }

    /** Retains the new object before releasing the old one. */
    VornObjectPtr& operator= (T* object) noexcept
    {
        if (object != nullptr)
            object->retain();
        T* old = std::exchange (m_object, object);
        if (old != nullptr)
            old->release();
        return *this;
    }

    /** Takes over a reference the caller already owns (for example an out parameter). */
    static VornObjectPtr adopt (T* object) noexcept
    {
        VornObjectPtr p;
        p.m_object = object;
        return p;
    }

    /** Gives up the reference without releasing it. */
    T* detach() noexcept { return std::exchange (m_object, nullptr); }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    bool operator== (const T* other) const noexcept { return m_object == other; }
    bool operator!= (const T* other) const noexcept { return m_object != other; }

private:
    T* m_object = nullptr;
};
