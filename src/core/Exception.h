#pragma once

#include <exception>

/**
    The program's common failure: a printf-style message of at most 255 characters.
    Thrown by value; Linkora::LinkoraException derives from it and is thrown by pointer.
*/
class Exception : public std::exception
{
public:
    explicit Exception (const char* format, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 2, 3)))
#endif
        ;
    Exception (const Exception& other) noexcept;
    Exception& operator= (const Exception& other) noexcept;
    ~Exception() override = default;

    const char* what() const noexcept override { return m_message; }

    static constexpr int maxMessageLength = 255;

protected:
    struct PlainText {};
    /** Stores the text as it is (no formatting). */
    Exception (PlainText, const char* text) noexcept;

private:
    char m_message[maxMessageLength + 1] {};
};
