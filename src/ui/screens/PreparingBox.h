#pragma once

namespace Linkora
{
/**
    A held box that gets itself ready after it was queued (the first-use screen downloads its
    pages): the window asks it at the moment it would show it, instead of keeping what was
    known when it was queued. Message thread.
*/
class PreparingBox
{
public:
    virtual ~PreparingBox() = default;

    /** Whether the box has finished getting ready, whatever came of it. */
    virtual bool isPrepared() const = 0;
    /** How much it has to show once prepared (nothing: it is never shown). */
    virtual int getPreparedItemCount() const = 0;
};
} // namespace Linkora
