#pragma once

#include "model/data_table.h"
#include "platform/file_paths.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace driftscope {

// Writes a table's packet a batch of rows at a time, so that rows can leave memory once
// written. The rows go to a temporary file beside the path; only Commit gives the packet its
// name, so a packet under its name is always complete. Until then the file is removed when
// the writer goes, also after an error.
class TPacketWriter {
public:
    // The fields of `layout` make the packet's header; its rows are not written.
    TPacketWriter(const TDataTable& layout, const std::filesystem::path& path);
    ~TPacketWriter();
    TPacketWriter(const TPacketWriter&) = delete;
    TPacketWriter& operator=(const TPacketWriter&) = delete;

    // Writes the rows of a table with the layout's fields, in its active order.
    void Append(const TDataTable& rows);
    std::size_t RowCount() const { return rowCount_; }
    // Ends the packet, flushes it to the disk and renames it to `path`. Without `replace`,
    // false when a file of that name exists: the packet is kept for another name.
    bool Commit(const std::filesystem::path& path, bool replace);

private:
    [[noreturn]] void Fail(const std::string& why);
    void Drain();

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    std::vector<TFieldDef> fields_;
    std::string buffer_;
    TFilePtr file_;
    std::size_t rowCount_ = 0;
    bool closed_ = false;
    bool committed_ = false;
};

} // namespace driftscope
