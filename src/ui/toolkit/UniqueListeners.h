#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace Linkora
{
/** Listeners told in the order they were added, each once; a null listener is a
    programming error. A listener may remove itself while being told. */
template <typename Listener>
class UniqueListeners
{
public:
    void add (Listener* listener)
    {
        jassert (listener != nullptr);
        if (listener != nullptr && std::find (m_list.begin(), m_list.end(), listener) == m_list.end())
            m_list.push_back (listener);
    }

    void remove (Listener* listener)
    {
        jassert (listener != nullptr);
        m_list.erase (std::remove (m_list.begin(), m_list.end(), listener), m_list.end());
    }

    template <typename Call>
    void call (Call callback) const
    {
        const auto listeners = m_list;
        for (auto* listener : listeners)
            callback (*listener);
    }

private:
    std::vector<Listener*> m_list;
};
} // namespace Linkora
