/*
 * Lists every Win32 service and driver known to the service control manager, with each one's name,
 * display name, program path, type and state. Services opens the manager with enumerate and
 * connect rights. It then pages through EnumServicesStatusW using a resume cursor. For each entry
 * it calls ImagePath, which opens that service again with query-config rights to read its binary
 * path. Both calls share the one manager handle, which TServiceCloser closes when Services
 * returns.
 */
#include "platform/process_list.h"

#include "platform/win32/win32_text.h"

#include <windows.h>

namespace driftscope {
namespace {

// Lets unique_ptr close SC_HANDLEs, so every return path in this file releases the manager and
// service handles it opened.
struct TServiceCloser {
    void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
};
using TServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, TServiceCloser>;

// The program file the manager starts for a service; empty when its configuration cannot be
// read.
std::string ImagePath(SC_HANDLE manager, const wchar_t* name) {
    const TServiceHandle service(OpenServiceW(manager, name, SERVICE_QUERY_CONFIG));
    if (!service) {
        return {};
    }
    DWORD needed = 0;
    // This call passes no buffer and only learns the size in needed; its failure for lack of room
    // is expected and is not checked.
    QueryServiceConfigW(service.get(), nullptr, 0, &needed);
    if (needed == 0) {
        return {};
    }
    // The config structure is followed by its strings in the same block, so the buffer takes the
    // full byte count and the structure pointer points into it.
    std::vector<std::uint8_t> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (QueryServiceConfigW(service.get(), config, needed, &needed) == 0 ||
        config->lpBinaryPathName == nullptr) {
        return {};
    }
    return win32::Utf8(config->lpBinaryPathName);
}

class TWin32ServiceManager final : public IServiceManager {
public:
    TResult<std::vector<TServiceEntry>> Services() override {
        using R = TResult<std::vector<TServiceEntry>>;
        const TServiceHandle manager(
            OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_CONNECT));
        if (!manager) {
            return win32::FailureOf<std::vector<TServiceEntry>>(
                GetLastError(), "Unable to open the service control manager");
        }
        R result;
        // Enumeration cursor: the system advances it on each call, so the next call continues
        // after the last entry already returned.
        DWORD resume = 0;
        std::vector<std::uint8_t> buffer(64 * 1024);
        for (;;) {
            DWORD needed = 0;
            DWORD count = 0;
            const BOOL done = EnumServicesStatusW(
                manager.get(), SERVICE_WIN32 | SERVICE_DRIVER, SERVICE_STATE_ALL,
                reinterpret_cast<ENUM_SERVICE_STATUSW*>(buffer.data()),
                static_cast<DWORD>(buffer.size()), &needed, &count, &resume);
            const DWORD error = done != 0 ? ERROR_SUCCESS : GetLastError();
            // ERROR_MORE_DATA only means this page is partial; any other error returns a failure,
            // and the entries gathered so far are dropped.
            if (done == 0 && error != ERROR_MORE_DATA) {
                return win32::FailureOf<std::vector<TServiceEntry>>(error,
                                                                    "Unable to list the services");
            }
            const auto* services = reinterpret_cast<const ENUM_SERVICE_STATUSW*>(buffer.data());
            for (DWORD i = 0; i < count; ++i) {
                TServiceEntry entry;
                entry.name = win32::Utf8(services[i].lpServiceName);
                entry.displayName = win32::Utf8(services[i].lpDisplayName);
                // Opens the service a second time; when that fails, the path is empty but the
                // entry is still kept.
                entry.imagePath = ImagePath(manager.get(), services[i].lpServiceName);
                // The classic flags only: newer per-user service bits name no other kind.
                entry.type = services[i].ServiceStatus.dwServiceType &
                             (SERVICE_DRIVER | SERVICE_WIN32 | SERVICE_INTERACTIVE_PROCESS);
                // The raw service state number, passed on unchanged.
                entry.state = services[i].ServiceStatus.dwCurrentState;
                result.value.push_back(std::move(entry));
            }
            // A nonzero result means this page was the last one.
            if (done != 0) {
                return result;
            }
            // More entries follow; a buffer too small for even one grows to what was asked.
            if (count == 0) {
                // For example, if one entry needs 70000 bytes and the buffer holds 65536, count is
                // 0 and the buffer becomes max(131072, 70000) = 131072. Without this growth, the
                // loop would repeat the same call forever. When count is above 0, the buffer stays
                // as it is and the resume cursor moves on.
                buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed));
            }
        }
    }
};

} // namespace

// The only constructor of the Windows service manager; callers see it only through
// IServiceManager.
std::unique_ptr<IServiceManager> CreateSystemServiceManager() {
    return std::make_unique<TWin32ServiceManager>();
}

} // namespace driftscope
