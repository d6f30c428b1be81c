#include "base/user_interface.h"

#include <iostream>

namespace driftscope {

THeadlessUserInterface::THeadlessUserInterface() : errors_(&std::cerr) {}

void THeadlessUserInterface::TellFailure(std::string_view record) {
    // One line per failure: a line break inside a record (between an error and its context)
    // becomes " - ", so that a script can read the failures apart.
    std::string line;
    line.reserve(record.size() + 1);
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char c = record[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < record.size() && record[i + 1] == '\n') {
                ++i;
            }
            line += " - ";
        } else {
            line += c;
        }
    }
    line += '\n';
    *errors_ << line << std::flush;
}

} // namespace driftscope
