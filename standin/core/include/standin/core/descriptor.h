#pragma once
// An open file or folder descriptor, closed when it goes out of scope.

#include <unistd.h>

#include <utility>

namespace standin {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) { }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, so that a failing close is seen.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    // Gives the descriptor up to a new owner.
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}
