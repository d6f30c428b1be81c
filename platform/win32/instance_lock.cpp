#include "platform/instance_lock.h"

#include "platform/win32/win32_text.h"

#include <windows.h>

#include <utility>

namespace driftscope {

// A named mutex in the user's session: the system closes it with the process.
struct TInstanceLock::THeld {
    win32::THandle mutex;
};

TInstanceLock::TInstanceLock(std::unique_ptr<THeld> held) : held_(std::move(held)) {}

std::unique_ptr<TInstanceLock> TInstanceLock::Acquire(std::string_view name) {
    auto held = std::make_unique<THeld>();
    SetLastError(ERROR_SUCCESS);
    held->mutex = win32::OwnHandle(
        CreateMutexW(nullptr, FALSE, win32::Wide("Local\\" + std::string(name)).c_str()));
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) {
        return nullptr;
    }
    // Without a mutex (none could be made) there is no way to tell; run rather than refuse.
    return std::unique_ptr<TInstanceLock>(new TInstanceLock(std::move(held)));
}

TInstanceLock::~TInstanceLock() = default;

} // namespace driftscope
