#pragma once

#include <memory>
#include <string_view>

namespace driftscope {

// Marks one interactive instance per user: the first holder keeps it until it ends (the
// system frees it with the process, also after a crash).
class TInstanceLock {
public:
    // None when another process holds the lock.
    static std::unique_ptr<TInstanceLock> Acquire(std::string_view name);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

private:
    // What the system holds while the lock is taken; each backend defines it.
    struct THeld;
    explicit TInstanceLock(std::unique_ptr<THeld> held);
    std::unique_ptr<THeld> held_;
};

} // namespace driftscope
