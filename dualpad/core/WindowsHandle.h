/*
 * Owns one system handle, with INVALID_HANDLE_VALUE standing for none, so that leaving a scope
 * closes it.
 */
#pragma once

#include <utility>
#include <windows.h>

namespace WindowsFile {

// Closes the handle it holds.
class Handle {
public:
    explicit Handle(HANDLE handle)
        : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    void close() {
        // release() empties the holder before the handle is closed, so a second close() or the
        // destructor does nothing.
        if (isOpen())
            CloseHandle(release());
    }

private:
    HANDLE handle_;
};

} // namespace WindowsFile
