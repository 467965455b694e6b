#pragma once

namespace Linkora
{
/** The failure of a web call. Created with new and thrown as a pointer. */
struct WebException
{
    int httpStatus = 0;
    int serviceId = 0;
    int serviceErrorCode = 0;
};
} // namespace Linkora
