#pragma once

#include "model/data_table.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace driftscope {

// A packet read by ScanPacket: its table and the fields that carried their own label.
struct TLoaded {
    TDataTable table;
    std::vector<std::string> labelled;
};

// Where rows go as they are read: `consume` sees the table, named `tableName`, after each
// chunk's rows and at the end, the rows being dropped after; it answers false to stop.
struct TBatchSink {
    std::string tableName;
    std::function<bool(const TDataTable&)> consume;
};

// Puts up to `size` bytes of a packet at `to`: how many it put (fewer than asked only at the
// end), nothing for a read error.
using TPacketPull = std::function<std::optional<std::size_t>(char* to, std::size_t size)>;

// Reads a packet in this program's layout: the parser reads up to the row data, the scanner
// the rows, straight into the table. The bytes come from `pull` a chunk at a time. Nothing
// for any other packet, a fault or a read error: the parser then reads the packet from the
// start and names the fault. With a sink the rows go to it, and nothing also comes back when
// it stopped the reading.
std::optional<TLoaded> ScanPacket(const std::string& source, std::size_t chunk,
                                  const TPacketPull& pull, const TBatchSink* sink = nullptr);

} // namespace driftscope
