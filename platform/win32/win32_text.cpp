/*
 * Converts between the program's UTF-8 and the system's UTF-16, maps system error codes to a
 * TStatus and the system's message text, and closes kernel handles. Wide and Convert each call the
 * system converter twice, once to size the output and once to fill it. Utf8Exact tries a strict
 * conversion first and falls back to the lenient one. ErrorOf and FailureOf join StatusOf with
 * ErrorText.
 */
#include "platform/win32/win32_text.h"

#include <windows.h>

namespace driftscope::win32 {

std::wstring Wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    // The length is passed explicitly, so the input needs no terminating null and the output gets
    // none.
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    // A failed sizing call returns 0, which leaves the result empty.
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

namespace {

std::string Convert(std::wstring_view text, DWORD flags) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
    // A strict conversion of text holding a lone surrogate returns 0 here.
    if (length <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, flags, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

} // namespace

std::string Utf8(std::wstring_view text) {
    return Convert(text, 0);
}

bool Utf8Exact(std::wstring_view text, std::string& out) {
    out = Convert(text, WC_ERR_INVALID_CHARS);
    // A non-empty result, or an empty input, shows that the strict conversion was accepted; only
    // empty output from non-empty input means it was rejected.
    if (!out.empty() || text.empty()) {
        return true;
    }
    out = Convert(text, 0);
    return false;
}

// Codes outside the listed ones become Failed.
TStatus StatusOf(std::uint32_t error) {
    switch (error) {
    case ERROR_SUCCESS:
        return TStatus::Ok;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_SERVICE_DOES_NOT_EXIST:
    case ERROR_MOD_NOT_FOUND:
        return TStatus::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD:
        return TStatus::AccessDenied;
    default:
        return TStatus::Failed;
    }
}

std::string ErrorText(std::uint32_t error) {
    wchar_t* buffer = nullptr;
    // The system allocates the buffer and stores its address through the cast pointer.
    // IGNORE_INSERTS lets messages with placeholders come back without any arguments.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(buffer, &LocalFree);
    std::string text = length > 0 ? Utf8(std::wstring_view(buffer, length)) : std::string();
    // Drops the trailing line break and spaces; for example, "Access is denied.\r\n" becomes
    // "Access is denied.".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    // For example, a code with no system text gives "system error 1234".
    return text.empty() ? "system error " + std::to_string(error) : text;
}

TError ErrorOf(std::uint32_t error, const std::string& what) {
    return {StatusOf(error), what + ": " + ErrorText(error)};
}

void THandleCloser::operator()(void* handle) const {
    CloseHandle(handle);
}

THandle OwnHandle(void* handle) {
    // INVALID_HANDLE_VALUE becomes null, so the THandle is empty and its closer never runs on that
    // value.
    return THandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

} // namespace driftscope::win32
