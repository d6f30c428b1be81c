/*
 * Loads XML data packets into a TDataTable along one of two paths: ScanPacket, tried first unless
 * the options turn it off, or a TPacketReader fed in chunks, which takes every packet the scanner
 * declines. Both paths end in AdoptLoaded, which moves the newly built table into the caller's
 * table and keeps the old display settings and sort order where they still apply. An open target
 * table is emptied before loading and again on any exception. ReadFileInBatches runs the scanner
 * alone, with a sink that hands rows to a callback one batch at a time.
 */
#include "model/data_packet.h"

#include "model/packet_reader.h"
#include "model/row_scanner.h"
#include "platform/file_paths.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>

namespace driftscope {
namespace {

// Display properties a file did not carry come from the table's earlier definition of the
// same field, and its order is kept when the new fields still have it.
void AdoptLoaded(TDataTable& table, TDataTable loaded, const std::vector<std::string>& labelled) {
    // A field takes the old display settings only when the file gave it none of its own (its name
    // is not in labelled) and the table already has a field of that name. FindField folds case, so
    // "size" matches "Size".
    for (int i = 0; i < loaded.FieldCount(); ++i) {
        TFieldDef& def = loaded.Field(i);
        const bool ownLabel =
            std::find(labelled.begin(), labelled.end(), def.name) != labelled.end();
        const int old = table.FindField(def.name);
        if (!ownLabel && old >= 0) {
            const TFieldDef& before = table.Field(old);
            def.displayLabel = before.displayLabel;
            def.displayWidth = before.displayWidth;
            def.visible = before.visible;
            def.displayFormat = before.displayFormat;
            def.alignment = before.alignment;
        }
    }
    // The order and its direction are read before AdoptContent replaces the fields they refer to.
    const std::string order = table.IndexFieldNames();
    const bool descending = table.IndexDescending();
    bool orderFits = true;
    // For example, "Path;Size" is kept only if the loaded fields include both. Otherwise the order
    // is dropped and the direction is kept.
    for (const std::string& part : TTextUtilities::Split(order, ';')) {
        orderFits = orderFits && (part.empty() || loaded.FindField(part) >= 0);
    }
    table.AdoptContent(std::move(loaded));
    table.SetIndexFieldNames(orderFits ? order : std::string(), descending);
    // Puts the cursor on the first row of the new order.
    table.First();
}

// Pulls a file's bytes for ScanPacket.
auto FilePull(std::ifstream& in) {
    // The stream is captured by reference, so it must outlive the returned function. A short read
    // at the end of the file returns its byte count, and only a hard stream failure returns
    // nullopt.
    return [&in](char* to, std::size_t size) -> std::optional<std::size_t> {
        in.read(to, static_cast<std::streamsize>(size));
        if (in.bad()) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(in.gcount());
    };
}

// EmptyTable requires an open table, so a closed table is left as it is.
void EmptyIfOpen(TDataTable& table) {
    if (table.Active()) {
        table.EmptyTable();
    }
}

} // namespace

void TDataPacket::LoadFromString(TDataTable& table, std::string_view data,
                                 std::string_view sourceName) {
    LoadFromString(table, data, sourceName, TLoadOptions{});
}

TDataPacket::TRowReader TDataPacket::LoadFromString(TDataTable& table, std::string_view data,
                                                    std::string_view sourceName,
                                                    const TLoadOptions& options) {
    EmptyIfOpen(table);
    try {
        // A chunk size of zero is raised to one byte so that every pull makes progress.
        const std::size_t chunk = std::max<std::size_t>(options.chunkSize, 1);
        if (options.scanner) {
            std::size_t pos = 0;
            // Copies the next piece of data, at most size bytes. At the end it returns 0.
            const auto pull = [&](char* to, std::size_t size) -> std::optional<std::size_t> {
                const std::size_t n = std::min(size, data.size() - pos);
                std::memcpy(to, data.data() + pos, n);
                pos += n;
                return n;
            };
            // An empty result means the scanner declined the packet. The parser below then reads
            // the data from its start, using its own pos.
            if (std::optional<TLoaded> scanned = ScanPacket(std::string(sourceName), chunk, pull)) {
                AdoptLoaded(table, std::move(scanned->table), scanned->labelled);
                return TRowReader::Scanner;
            }
        }
        TPacketReader reader{std::string(sourceName), false};
        bool ok = true;
        // Fed in pieces so that sizes beyond the parser's int length are fine.
        std::size_t pos = 0;
        // The do-while feeds at least once, so empty data still reaches the reader marked as
        // final. For example, 600 KiB in 256 KiB chunks is fed as 256, 256 and 88 KiB, and the
        // last piece carries the final flag.
        do {
            const std::size_t n = std::min(chunk, data.size() - pos);
            // A Failed answer stops the feeding. Finish then receives false.
            ok = reader.Feed(data.data() + pos, n, pos + n == data.size()) !=
                 TPacketReader::TFed::Failed;
            pos += n;
        } while (ok && pos < data.size());
        TDataTable loaded = reader.Finish(ok);
        AdoptLoaded(table, std::move(loaded), reader.Labelled());
        return TRowReader::Parser;
    } catch (...) {
        // Leaves the target empty after a failed load, and the exception then continues to the
        // caller.
        EmptyIfOpen(table);
        throw;
    }
}

void TDataPacket::LoadFromFile(TDataTable& table, const std::filesystem::path& path) {
    LoadFromFile(table, path, TLoadOptions{});
}

TDataPacket::TRowReader TDataPacket::LoadFromFile(TDataTable& table,
                                                  const std::filesystem::path& path,
                                                  const TLoadOptions& options) {
    EmptyIfOpen(table);
    try {
        const std::size_t chunk = std::max<std::size_t>(options.chunkSize, 1);
        if (options.scanner) {
            // The scanner reads from this stream, and the stream is destroyed when the block ends.
            std::ifstream in(path, std::ios::binary);
            std::optional<TLoaded> scanned;
            if (in) {
                scanned = ScanPacket(TFilePaths::ToText(path), chunk, FilePull(in));
            }
            if (scanned) {
                AdoptLoaded(table, std::move(scanned->table), scanned->labelled);
                return TRowReader::Scanner;
            }
        }
        // A fresh stream is needed because the scanner may already have consumed the first one.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            throw EDataPacketError("Unable to open data packet " + TFilePaths::ToText(path));
        }
        TPacketReader reader{TFilePaths::ToText(path), false};
        bool ok = true;
        bool last = false;
        while (ok && !last) {
            // Expat's XML_GetBuffer returns a buffer owned by the parser. The file is read
            // straight into it, and XML_ParseBuffer then parses the n bytes that actually arrived.
            void* buf = XML_GetBuffer(reader.Parser(), static_cast<int>(chunk));
            if (buf == nullptr) {
                throw EDataPacketError("Out of memory reading data packet " +
                                       TFilePaths::ToText(path));
            }
            in.read(static_cast<char*>(buf), static_cast<std::streamsize>(chunk));
            const auto n = in.gcount();
            if (in.bad()) {
                throw EDataPacketError("Unable to read data packet " + TFilePaths::ToText(path));
            }
            // eof is set by a short read. If the file size is an exact multiple of the chunk, one
            // more round reads 0 bytes and passes them as the final piece.
            last = in.eof();
            ok = XML_ParseBuffer(reader.Parser(), static_cast<int>(n),
                                 last ? XML_TRUE : XML_FALSE) != XML_STATUS_ERROR;
        }
        TDataTable loaded = reader.Finish(ok);
        AdoptLoaded(table, std::move(loaded), reader.Labelled());
        return TRowReader::Parser;
    } catch (...) {
        EmptyIfOpen(table);
        throw;
    }
}

bool TDataPacket::ReadFileInBatches(const std::filesystem::path& path, std::string_view tableName,
                                    const std::function<bool(const TDataTable&)>& consume) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // An exception from consume is stored rather than let through ScanPacket. Returning false
    // stops the scan, and the exception is thrown again once ScanPacket has returned.
    std::exception_ptr error;
    const TBatchSink sink{std::string(tableName), [&](const TDataTable& rows) {
                              try {
                                  return consume(rows);
                              } catch (...) {
                                  error = std::current_exception();
                                  return false;
                              }
                          }};
    const bool read =
        ScanPacket(TFilePaths::ToText(path), TLoadOptions{}.chunkSize, FilePull(in), &sink)
            .has_value();
    // The stored exception takes precedence over the scan result.
    if (error) {
        std::rethrow_exception(error);
    }
    return read;
}

} // namespace driftscope
