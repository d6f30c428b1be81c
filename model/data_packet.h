#pragma once

#include "model/data_table.h"
#include "model/packet_error.h"
#include "platform/file_paths.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

// The XML data packet: the file form of a table, used for baselines and logs.
//
//   <?xml version="1.0" standalone="yes"?>
//   <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname=".." fieldtype=".."/>...
//   </FIELDS><PARAMS/></METADATA><ROWDATA><ROW field="value" .../>...</ROWDATA></DATAPACKET>
//
// Field types: "string" (with WIDTH), "i4", "boolean", "dateTime", "r8". A row carries one
// attribute per non-null field. Display properties travel as extra FIELD attributes.
class TDataPacket {
public:
    // Writes to a temporary file beside the target, flushes it to the disk and renames it
    // into place, so the target is either the old file or the complete new one, also after
    // a power cut.
    static void SaveToFile(const TDataTable& table, const std::filesystem::path& path);
    // The same for a file that must not replace another: false (and nothing written) when
    // a file of that name exists.
    static bool SaveToNewFile(const TDataTable& table, const std::filesystem::path& path);
    // The temporary name a writer uses: the target's name, the writer's process id, ".tmp".
    static std::filesystem::path TemporaryName(const std::filesystem::path& path);
    // The id of the writer of a temporary file; false for any other name.
    static bool TemporaryWriter(std::string_view fileName, std::uint32_t& processId);
    static std::string SaveToString(const TDataTable& table);

    // Replaces the table's fields and rows by the packet's. On any error the table is left
    // empty and an EDataPacketError names the source and the fault.
    static void LoadFromFile(TDataTable& table, const std::filesystem::path& path);
    static void LoadFromString(TDataTable& table, std::string_view data,
                               std::string_view sourceName);
    // Reads the rows of a packet in the layout this program writes a chunk at a time,
    // without holding them all: after each chunk's rows, and once at the end (then possibly
    // empty), `consume` sees a table named `tableName` with the packet's fields and just
    // those rows. False when `consume` answers false (the rest is not read) and for any
    // packet the scanner does not take, a fault or a read error included: such a packet is
    // to be loaded whole, which names its fault. What `consume` throws comes out as it is.
    static bool ReadFileInBatches(const std::filesystem::path& path, std::string_view tableName,
                                  const std::function<bool(const TDataTable&)>& consume);

    // Which reader read the rows: a scanner of the layout this program writes, or the XML
    // parser, which reads every other packet and names every fault. Both give the same table.
    enum class TRowReader { Scanner, Parser };
    struct TLoadOptions {
        bool scanner = true;                // false: the parser reads every packet
        std::size_t chunkSize = 256 * 1024; // bytes read at a time
    };
    static TRowReader LoadFromFile(TDataTable& table, const std::filesystem::path& path,
                                   const TLoadOptions& options);
    static TRowReader LoadFromString(TDataTable& table, std::string_view data,
                                     std::string_view sourceName, const TLoadOptions& options);

private:
    static bool WriteFile(const TDataTable& table, const std::filesystem::path& path, bool replace);
};

} // namespace driftscope
