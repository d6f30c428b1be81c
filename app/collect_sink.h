#pragma once

#include "model/packet_writer.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace driftscope {

// Writes a table's rows to a baseline packet as they are collected, a batch at a time, for
// as long as they come in the table's order (one text field, ascending), so that each batch
// can leave memory. The first batch out of that order, or a write that fails, stops it: the
// collection then keeps its rows and the caller learns that what was written is no packet.
class TCollectSink {
public:
    TCollectSink(const TDataTable& table, const std::filesystem::path& path);

    // Whether the table's order is one a sink can follow.
    static bool Takes(const TDataTable& table);
    // Writes the rows and empties the table; false (the rows kept) once stopped.
    bool Take(TDataTable& table);

    // The write's failure, if one stopped it.
    std::exception_ptr Failure() const { return failure_; }
    TPacketWriter& Writer() { return writer_; }

private:
    // The rows sort to where they were added, after every row written before them.
    bool InOrder(const TDataTable& table) const;

    TPacketWriter writer_;
    int key_;
    std::optional<std::string> lastKey_; // none while nothing or only a null key was written
    bool stopped_ = false;
    std::exception_ptr failure_;
};

} // namespace driftscope
