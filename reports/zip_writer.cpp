/*
 * Streams a zip package to disk one part at a time. BeginPart writes a local header with the
 * checksum and sizes left as zeros and opens a raw-deflate stream. Write feeds bytes through that
 * stream while keeping the CRC and the uncompressed count. EndPart flushes the stream and seeks
 * back to patch the real values into the header. Close then writes a central directory entry for
 * each recorded part and the end record. written_ tracks the file offset and entries_ holds one
 * record per part; stream_ is set only while a part is open, parts must be begun and ended in
 * turn, and Close refuses to run with one open.
 */
#include "reports/zip_writer.h"

#include "platform/file_paths.h"

#include <zlib.h>

#include <limits>
#include <stdexcept>

namespace driftscope {
namespace {

// The plain zip format counts sizes and offsets in 32 bits; a workbook never comes near.
constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
// 1980-01-01 00:00, the first date the format can hold: the same content makes the same file.
constexpr std::uint16_t kDosDate = (1 << 5) | 1;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kUtf8Names = 0x0800;

// Appends the lowest `bytes` bytes of value, least significant first: Le(s, 0x0102, 2) appends
// 0x02 then 0x01, and any higher bytes are dropped.
void Le(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

// deflateEnd runs only when deflateInit2 succeeded, which BeginPart records by setting open
// afterwards.
struct TZipWriter::TStream {
    z_stream z{};
    bool open = false;
    ~TStream() {
        if (open) {
            deflateEnd(&z);
        }
    }
};

// buffer_ is a 262144-byte (1 << 18) output area that Deflate reuses on every call; trunc discards
// any earlier file of that name.
TZipWriter::TZipWriter(const std::filesystem::path& file) : file_(file), buffer_(1 << 18) {
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) {
        throw std::runtime_error("Unable to create " + TFilePaths::ToText(file));
    }
}

TZipWriter::~TZipWriter() = default;

// Every append goes through here so written_ stays the offset of the next byte; BeginPart takes it
// as a part's header offset and Close as the directory's start.
void TZipWriter::Put(const char* data, std::size_t size) {
    out_.write(data, static_cast<std::streamsize>(size));
    if (!out_) {
        throw std::runtime_error("Unable to write " + TFilePaths::ToText(file_));
    }
    written_ += size;
}

void TZipWriter::BeginPart(std::string name) {
    if (stream_) {
        throw std::logic_error("A zip part is still open");
    }
    TEntry entry;
    entry.name = std::move(name);
    entry.offset = written_;
    // crc32 with a null buffer returns zlib's starting checksum, which Write then extends piece by
    // piece.
    entry.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    // The local header; its checksum and sizes are filled in when the part ends.
    std::string header;
    Le(header, 0x04034b50, 4);
    Le(header, 20, 2);
    Le(header, kUtf8Names, 2);
    Le(header, kDeflated, 2);
    // Modification time 0, paired with kDosDate on the next field.
    Le(header, 0, 2);
    Le(header, kDosDate, 2);
    // Twelve zero bytes stand for the checksum, packed size and size (4 each) until EndPart
    // overwrites them.
    Le(header, 0, 12);
    Le(header, entry.name.size(), 2);
    // No extra field.
    Le(header, 0, 2);
    header += entry.name;
    Put(header.data(), header.size());
    auto stream = std::make_unique<TStream>();
    // Raw deflate at the fastest level: the parts are repetitive XML that packs well anyway.
    if (deflateInit2(&stream->z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("Unable to start compressing " + entry.name);
    }
    stream->open = true;
    stream_ = std::move(stream);
    // The entry is pushed last, so entries_.back() is the open part for Write, Deflate and
    // EndPart.
    entries_.push_back(std::move(entry));
}

// Each round hands deflate the whole buffer. A full buffer means more output may be waiting, so it
// goes round again, and with Z_FINISH it also keeps going until Z_STREAM_END. Whatever one round
// produced is written at once and added to the part's packed size.
void TZipWriter::Deflate(int flush) {
    z_stream& z = stream_->z;
    int result = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer_.data());
        z.avail_out = static_cast<uInt>(buffer_.size());
        result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR) {
            throw std::runtime_error("Unable to compress " + entries_.back().name);
        }
        const std::size_t produced = buffer_.size() - z.avail_out;
        Put(buffer_.data(), produced);
        entries_.back().packed += produced;
    } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
}

void TZipWriter::Write(std::string_view bytes) {
    if (!stream_) {
        throw std::logic_error("No zip part is open");
    }
    TEntry& entry = entries_.back();
    // zlib counts in 32 bits; large texts go in pieces.
    constexpr std::size_t kPiece = 1 << 30;
    // Each piece fits in uInt: 2.5 GiB goes in as 1 GiB, 1 GiB, then 0.5 GiB. An empty view feeds
    // nothing and leaves checksum and size as they were.
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const std::string_view piece = bytes.substr(at, kPiece);
        const auto* data = reinterpret_cast<const Bytef*>(piece.data());
        entry.crc =
            static_cast<std::uint32_t>(crc32(entry.crc, data, static_cast<uInt>(piece.size())));
        // size counts uncompressed bytes; packed is counted by Deflate.
        entry.size += piece.size();
        stream_->z.next_in = const_cast<Bytef*>(data);
        stream_->z.avail_in = static_cast<uInt>(piece.size());
        Deflate(Z_NO_FLUSH);
    }
}

void TZipWriter::EndPart() {
    if (!stream_) {
        throw std::logic_error("No zip part is open");
    }
    stream_->z.next_in = nullptr;
    stream_->z.avail_in = 0;
    Deflate(Z_FINISH);
    // The stream is released before the size check, so a throw below still leaves no part open.
    stream_.reset();
    const TEntry& entry = entries_.back();
    // The header fields are 32 bits wide, so both sizes and the running offset must fit kLimit.
    if (entry.size > kLimit || entry.packed > kLimit || written_ > kLimit) {
        throw std::runtime_error("The part " + entry.name + " is too large for " +
                                 TFilePaths::ToText(file_));
    }
    std::string sizes;
    Le(sizes, entry.crc, 4);
    Le(sizes, entry.packed, 4);
    Le(sizes, entry.size, 4);
    // 14 bytes of signature, version, flags, method, time and date come before the checksum. This
    // write bypasses Put because it overwrites bytes that written_ already counts.
    out_.seekp(static_cast<std::streamoff>(entry.offset + 14));
    out_.write(sizes.data(), static_cast<std::streamsize>(sizes.size()));
    // Back to the end, so the next part or the directory appends after this one.
    out_.seekp(0, std::ios::end);
    if (!out_) {
        throw std::runtime_error("Unable to write " + TFilePaths::ToText(file_));
    }
}

void TZipWriter::AddPart(std::string name, std::string_view bytes) {
    BeginPart(std::move(name));
    Write(bytes);
    EndPart();
}

void TZipWriter::Close() {
    if (stream_) {
        throw std::logic_error("A zip part is still open");
    }
    // The end record holds the entry counts in 2-byte fields.
    if (entries_.size() > 0xFFFF) {
        throw std::runtime_error("Too many parts for " + TFilePaths::ToText(file_));
    }
    std::string directory;
    for (const TEntry& entry : entries_) {
        Le(directory, 0x02014b50, 4);
        Le(directory, 20, 2); // made by: version 2.0
        Le(directory, 20, 2);
        Le(directory, kUtf8Names, 2);
        Le(directory, kDeflated, 2);
        Le(directory, 0, 2);
        Le(directory, kDosDate, 2);
        Le(directory, entry.crc, 4);
        Le(directory, entry.packed, 4);
        Le(directory, entry.size, 4);
        Le(directory, entry.name.size(), 2);
        Le(directory, 0, 12); // extra, comment, disk, internal and external attributes
        Le(directory, entry.offset, 4);
        directory += entry.name;
    }
    // The directory's offset, which the end record points to.
    const std::uint64_t start = written_;
    Put(directory.data(), directory.size());
    if (written_ > kLimit) {
        throw std::runtime_error(TFilePaths::ToText(file_) + " is too large");
    }
    std::string end;
    Le(end, 0x06054b50, 4);
    // Two 2-byte disk numbers, both 0.
    Le(end, 0, 4);
    Le(end, entries_.size(), 2);
    Le(end, entries_.size(), 2);
    Le(end, directory.size(), 4);
    Le(end, start, 4);
    // No archive comment.
    Le(end, 0, 2);
    Put(end.data(), end.size());
    // Closing flushes the stream, so a late write error can only show up here.
    out_.close();
    if (!out_) {
        throw std::runtime_error("Unable to write " + TFilePaths::ToText(file_));
    }
}

} // namespace driftscope
