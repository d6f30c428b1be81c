/*
 * Holds the one process-wide TServices in a function-local static, which Services() exposes
 * read-only. TServicesScope copies the current set, installs another and restores the copy on
 * destruction, so nested scopes unwind in reverse order. The option getters fall back to defaults
 * when no options are set, while the backend getters throw std::logic_error on a null pointer.
 */
#include "base/services.h"

#include "base/options.h"

#include <stdexcept>

namespace driftscope {
namespace {

TServices& Installed() {
    static TServices services;
    return services;
}

} // namespace

bool TServices::CommandLineMode() const {
    return options != nullptr && options->commandLineMode;
}

const TTheme& TServices::Theme() const {
    // A static default, so the returned reference stays valid for the life of the program.
    static const TTheme defaults;
    return options != nullptr ? options->themeData : defaults;
}

bool TServices::IconsEnabled() const {
    return options != nullptr && options->iconsEnabled;
}

IFileSystem& TServices::Files() const {
    if (fileSystem == nullptr) {
        throw std::logic_error("no file system installed");
    }
    return *fileSystem;
}

ISystemFacts& TServices::Facts() const {
    if (system == nullptr) {
        throw std::logic_error("no system facts installed");
    }
    return *system;
}

IRegistry& TServices::Registry() const {
    if (registry == nullptr) {
        throw std::logic_error("no registry installed");
    }
    return *registry;
}

INetwork& TServices::Network() const {
    if (network == nullptr) {
        throw std::logic_error("no network installed");
    }
    return *network;
}

const TServices& Services() {
    return Installed();
}

TServicesScope::TServicesScope(const TServices& services) : previous_(Installed()) {
    Installed() = services;
}

TServicesScope::~TServicesScope() {
    Installed() = previous_;
}

} // namespace driftscope
