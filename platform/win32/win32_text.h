#pragma once

#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The Windows backends' shared helpers: UTF-8 inside the program, UTF-16 at every call into
// the system, errors turned into the platform layer's results, handles that close themselves.
// Only the backends in this folder include it.
namespace driftscope::win32 {

std::wstring Wide(std::string_view text);
std::string Utf8(std::wstring_view text);
// False when the text holds a lone surrogate, which no UTF-8 text can carry; `out` then has
// a replacement character in its place.
bool Utf8Exact(std::wstring_view text, std::string& out);

// The status a system error code means: access denied and not found are not failures of
// another kind.
TStatus StatusOf(std::uint32_t error);
// The system's own text for an error code, without its line break.
std::string ErrorText(std::uint32_t error);
TError ErrorOf(std::uint32_t error, const std::string& what);
template <typename T>
TResult<T> FailureOf(std::uint32_t error, const std::string& what) {
    return TResult<T>::Error(StatusOf(error), what + ": " + ErrorText(error));
}

// A kernel handle (HANDLE); null and INVALID_HANDLE_VALUE both mean none.
struct THandleCloser {
    void operator()(void* handle) const;
};
using THandle = std::unique_ptr<void, THandleCloser>;
THandle OwnHandle(void* handle);

} // namespace driftscope::win32
