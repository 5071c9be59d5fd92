#pragma once
// The library's exception family. Not derived from std::exception: callers tell the library's
// errors from the standard library's by the family they catch.

#include <string>

namespace ot {

class Exception {
public:
    explicit Exception(std::string message = {}) : m_message(std::move(message)) { }
    virtual ~Exception() = default;

    const std::string& getMessage() const { return m_message; }
    // The class's name, e.g. "InterruptedIOException".
    virtual std::string getExceptionType() const { return "Exception"; }
    // What the class stands for, independent of the message.
    virtual std::string getDescription() const { return "an error occurred"; }
    // "<type>: <message>", or the type alone when there is no message.
    std::string toString() const;

private:
    std::string m_message;
};

#define OT_DECLARE_EXCEPTION(Name, Base, description)                                             \
    class Name : public Base {                                                                   \
    public:                                                                                      \
        using Base::Base;                                                                        \
        std::string getExceptionType() const override { return #Name; }                          \
        std::string getDescription() const override { return description; }                      \
    }

OT_DECLARE_EXCEPTION(IOException, Exception, "an input or output operation failed");
OT_DECLARE_EXCEPTION(InterruptedIOException, IOException, "an input or output operation timed out or was interrupted");
OT_DECLARE_EXCEPTION(IllegalStateException, Exception, "the object is not in a state that allows the operation");
OT_DECLARE_EXCEPTION(SystemException, Exception, "a system resource could not be obtained");

namespace net {
OT_DECLARE_EXCEPTION(SocketException, IOException, "a socket operation failed");
OT_DECLARE_EXCEPTION(SocketTimeoutException, InterruptedIOException, "a socket operation timed out");
OT_DECLARE_EXCEPTION(UnknownHostException, IOException, "the host name could not be resolved");
}

// The message of an errno value, after `what`: "connect: Connection refused".
std::string ErrnoMessage(const char* what, int error);

}
