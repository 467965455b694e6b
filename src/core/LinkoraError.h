#pragma once

namespace Linkora
{
/** An error pair without text, thrown by value; start-up turns it into the error alert. */
struct LinkoraError
{
    int code = -1;
    int subCode = -1;
};

/** Raised when no usable configuration document can be built. */
constexpr int errorNoConfiguration = 93;
} // namespace Linkora
