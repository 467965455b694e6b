#pragma once

namespace Linkora
{
/** The failure of a web call. Created with new and thrown as a pointer. */
struct WebException
{
    int httpStatus = 0;
    int serviceId = 0;
    int serviceErrorCode = 0;
    /** A number the service gave with the failure (the day's count for a refused goal). */
    int value = 0;
};
} // namespace Linkora
