#pragma once

namespace Linkora
{
/** Told when the user changes a time or a date in a time field, a date field or an hour
    selector (the time tabs listen, to enable their save button). Message thread. */
class TimeChangedListener
{
public:
    virtual ~TimeChangedListener() = default;
    virtual void timeChanged() = 0;
};
} // namespace Linkora
