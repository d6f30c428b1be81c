#pragma once

#include <stdexcept>

namespace driftscope {

// A data packet that cannot be read or written; the text names the file and the fault.
class EDataPacketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace driftscope
