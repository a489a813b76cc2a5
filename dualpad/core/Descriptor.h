#pragma once

#include "SystemCalls.h"

// An open descriptor, closed through the table when it goes. A close is not retried: the
// descriptor is gone whatever it returns.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor)
        : descriptor_(descriptor) {}
    Descriptor(Descriptor &&other) noexcept
        : descriptor_(other.release()) {}
    Descriptor &operator=(Descriptor &&other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Descriptor() { reset(); }
    int get() const { return descriptor_; }
    bool isOpen() const { return descriptor_ >= 0; }
    int release() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return descriptor;
    }
    void reset(int descriptor = -1) {
        if (descriptor_ >= 0)
            systemCalls().close(descriptor_);
        descriptor_ = descriptor;
    }

private:
    int descriptor_ = -1;
};
