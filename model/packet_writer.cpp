/*
 * Writes a table as a data packet: the declaration and field list, one line per row, then the
 * packet's end. TPacketWriter builds the text in a buffer and drains it to a temporary file beside
 * the target, named with the process id, whenever the buffer reaches the chunk size. Commit ends
 * the packet, flushes and closes the file, then renames it to the target, with or without
 * replacing. TDataPacket's save functions run one writer through those steps. Any failure removes
 * the temporary and throws EDataPacketError with the target's name.
 */
#include "model/packet_writer.h"

#include "model/data_packet.h"
#include "model/packet_format.h"
#include "platform/process_info.h"
#include "values/markup_escaper.h"
#include "values/text_utilities.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace driftscope {
namespace {

// The buffer is drained at 1 MiB. The constructor reserves a quarter more, so the row that crosses
// the mark usually fits without a reallocation.
constexpr std::size_t kChunk = 1 << 20;

// These are the fieldtype names that the reader's AddField maps back to the same kinds.
const char* TypeName(TFieldKind kind) {
    switch (kind) {
    case TFieldKind::String:
        return "string";
    case TFieldKind::Integer:
        return "i4";
    case TFieldKind::LargeInt:
        return "i8";
    case TFieldKind::Boolean:
        return "boolean";
    case TFieldKind::DateTime:
        return "dateTime";
    case TFieldKind::Float:
        return "r8";
    }
    return "string";
}

const char* AlignmentName(TAlignment a) {
    switch (a) {
    case TAlignment::Left:
        return "left";
    case TAlignment::Right:
        return "right";
    case TAlignment::Center:
        return "center";
    }
    return "left";
}

// Writes the lowest width digits of a non-negative value, padded with zeros. For example, 7 with
// width 2 gives "07", and 250 with width 4 gives "0250".
void AppendDigits(std::string& out, int value, int width) {
    std::array<char, 12> buf{};
    for (int i = width - 1; i >= 0; --i) {
        buf[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buf.data(), static_cast<std::size_t>(width));
}

void AppendPacketDate(std::string& out, TDateTime value) {
    const TDateTimeParts p = TDateTimeUtilities::Decode(value);
    AppendDigits(out, p.year, 4);
    AppendDigits(out, p.month, 2);
    AppendDigits(out, p.day, 2);
    // A time exactly at midnight is written as the date alone.
    if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.millisecond != 0) {
        out.push_back('T');
        AppendDigits(out, p.hour, 2);
        out.push_back(':');
        AppendDigits(out, p.minute, 2);
        out.push_back(':');
        // Seconds and milliseconds share one five-digit group. For example, 14:05:07.250 gives
        // "T14:05:07250", since 7 × 1000 + 250 = 7250, padded to "07250".
        AppendDigits(out, p.second * 1000 + p.millisecond, 5);
    }
}

// The declaration and the field definitions of a table's packet, up to its first row.
void AppendPacketHeader(const TDataTable& table, std::string& out) {
    out.append(kDeclaration).append("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    for (const TFieldDef& f : table.Fields()) {
        // Names become row attribute names and are written there unescaped, so any name that is
        // not an XML name stops the write here.
        if (!IsXmlName(f.name)) {
            throw EDataPacketError("Field name '" + f.name + "' of table " + table.Name() +
                                   " cannot be written to a data packet");
        }
        out.append("<FIELD attrname=\"");
        TMarkupEscaper::kDataPacket.Append(out, f.name);
        out.append("\" fieldtype=\"").append(TypeName(f.kind)).append("\"");
        // WIDTH is written only for strings, which is the one kind for which the reader requires
        // it.
        if (f.kind == TFieldKind::String) {
            out.append(" WIDTH=\"").append(std::to_string(f.size)).append("\"");
        }
        out.append(" DISPLAYLABEL=\"");
        TMarkupEscaper::kDataPacket.Append(out, f.displayLabel);
        out.append("\" DISPLAYWIDTH=\"").append(std::to_string(f.displayWidth));
        out.append("\" VISIBLE=\"").append(f.visible ? "TRUE" : "FALSE").append("\"");
        if (!f.displayFormat.empty()) {
            out.append(" DISPLAYFORMAT=\"");
            TMarkupEscaper::kDataPacket.Append(out, f.displayFormat);
            out.append("\"");
        }
        // ALIGNMENT is always written, so the reader never falls back to the kind's default.
        out.append(" ALIGNMENT=\"").append(AlignmentName(f.alignment)).append("\"/>");
    }
    // Ending the header with a bare `<ROWDATA>` and a line end, right inside the root, matches
    // what the reader's hand-over accepts.
    out.append("</FIELDS><PARAMS/></METADATA><ROWDATA>\n");
}

// One row: an attribute for each field that is not null, in field order.
void AppendPacketRow(const std::vector<TFieldDef>& fields, const TDataTable::TCell* row,
                     std::string& out) {
    // 64 bytes hold any 32-bit or 64-bit integer and the shortest text of any double, so the
    // to_chars results below need no error check.
    std::array<char, 64> num{};
    out.append("<ROW");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TDataTable::TCell& cell = row[i];
        // A null cell gets no attribute, so the reader leaves that field unset.
        if (cell.IsNull()) {
            continue;
        }
        out.push_back(' ');
        out.append(fields[i].name);
        out.append("=\"");
        switch (fields[i].kind) {
        case TFieldKind::String:
            TMarkupEscaper::kDataPacket.Append(out, cell.Text());
            break;
        case TFieldKind::Integer: {
            const auto r = std::to_chars(num.data(), num.data() + num.size(), cell.Integer());
            out.append(num.data(), r.ptr);
            break;
        }
        case TFieldKind::LargeInt: {
            const auto r = std::to_chars(num.data(), num.data() + num.size(), cell.LargeInt());
            out.append(num.data(), r.ptr);
            break;
        }
        case TFieldKind::Boolean:
            out.append(cell.Boolean() ? "TRUE" : "FALSE");
            break;
        case TFieldKind::DateTime:
            AppendPacketDate(out, cell.Float());
            break;
        case TFieldKind::Float: {
            // The shortest text that reads back as the same double.
            const auto r = std::to_chars(num.data(), num.data() + num.size(), cell.Float());
            out.append(num.data(), r.ptr);
            break;
        }
        }
        out.push_back('"');
    }
    out.append("/>\n");
}

} // namespace

// Builds the whole packet in memory. A field name that is not an XML name throws before any row is
// written.
std::string TDataPacket::SaveToString(const TDataTable& table) {
    std::string out;
    AppendPacketHeader(table, out);
    table.ForEachRow(
        [&](const TDataTable::TCell* row) { AppendPacketRow(table.Fields(), row, out); });
    out.append(kPacketEnd);
    return out;
}

// The process id in the name keeps processes that write the same target from sharing a temporary.
// The temporary stays in the target's folder.
std::filesystem::path TDataPacket::TemporaryName(const std::filesystem::path& path) {
    std::filesystem::path temp = path;
    temp += "." + std::to_string(TProcessInfo::CurrentProcessId()) + ".tmp";
    return temp;
}

// For example, "data.xml.1234.tmp" gives the stem "data.xml.1234" and the id 1234. "a.tmp" has no
// dot in its stem, and "x..tmp" has no digits after its dot, so both give false.
bool TDataPacket::TemporaryWriter(std::string_view fileName, std::uint32_t& processId) {
    constexpr std::string_view kEnd = ".tmp";
    if (fileName.size() <= kEnd.size() || fileName.substr(fileName.size() - kEnd.size()) != kEnd) {
        return false;
    }
    const std::string_view stem = fileName.substr(0, fileName.size() - kEnd.size());
    const std::size_t dot = stem.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == stem.size()) {
        return false;
    }
    const std::string_view digits = stem.substr(dot + 1);
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), processId);
    return r.ec == std::errc() && r.ptr == digits.data() + digits.size();
}

void TDataPacket::SaveToFile(const TDataTable& table, const std::filesystem::path& path) {
    // With replacing, Commit either returns true or throws, so there is no result to pass on.
    WriteFile(table, path, true);
}

bool TDataPacket::SaveToNewFile(const TDataTable& table, const std::filesystem::path& path) {
    return WriteFile(table, path, false);
}

bool TDataPacket::WriteFile(const TDataTable& table, const std::filesystem::path& path,
                            bool replace) {
    // The constructor writes the header and opens the temporary, Append adds the rows and Commit
    // makes the target. If Commit returns false, the writer's destructor removes the temporary.
    TPacketWriter writer(table, path);
    writer.Append(table);
    return writer.Commit(path, replace);
}

TPacketWriter::TPacketWriter(const TDataTable& layout, const std::filesystem::path& path)
    : path_(path), temporary_(TDataPacket::TemporaryName(path)), fields_(layout.Fields()) {
    buffer_.reserve(kChunk + kChunk / 4);
    try {
        // The header is built before the file is opened, so a bad field name leaves no temporary
        // behind.
        AppendPacketHeader(layout, buffer_);
    } catch (const EDataPacketError& e) {
        throw EDataPacketError("Unable to write " + TFilePaths::ToText(path_) + ": " + e.what());
    }
    file_ = OpenCFile(temporary_, "wb");
    if (!file_) {
        Fail(std::strerror(errno));
    }
}

TPacketWriter::~TPacketWriter() {
    // The file is closed before it is removed: Windows removes no open file.
    file_.reset();
    // A writer that never committed removes its temporary, and errors are ignored because a
    // destructor must not throw.
    if (!committed_) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

// Every call throws, so no code after a Fail call runs. Marking the writer as committed keeps the
// destructor from removing the file a second time.
void TPacketWriter::Fail(const std::string& why) {
    file_.reset();
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    committed_ = true; // nothing is left to remove
    throw EDataPacketError("Unable to write " + TFilePaths::ToText(path_) + ": " + why);
}

void TPacketWriter::Drain() {
    // A short write counts as a failure. After Commit has released the file, file_ is null and any
    // drain fails.
    if (!file_ || std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size()) {
        Fail(file_ ? std::strerror(errno) : "the file is closed");
    }
    buffer_.clear();
}

void TPacketWriter::Append(const TDataTable& rows) {
    // Rows cannot follow the end tag that Commit has already written.
    if (closed_) {
        throw EDataPacketError("Unable to write " + TFilePaths::ToText(path_) +
                               ": the packet is complete");
    }
    rows.ForEachRow([&](const TDataTable::TCell* row) {
        AppendPacketRow(fields_, row, buffer_);
        // The size is checked after each row, so the buffer passes the chunk size by at most one
        // row.
        if (buffer_.size() >= kChunk) {
            Drain();
        }
    });
    rowCount_ += static_cast<std::size_t>(rows.RecordCount());
}

bool TPacketWriter::Commit(const std::filesystem::path& path, bool replace) {
    // The closed_ guard lets a caller whose claim was Taken call Commit again, perhaps with
    // another path: the file is already closed, so only the rename is retried.
    if (!closed_) {
        buffer_.append(kPacketEnd);
        Drain();
        // The contents reach the disk before any name points at them.
        if (!FlushToDisk(file_.get())) {
            Fail(std::strerror(errno));
        }
        // The file is released before fclose, so the unique_ptr cannot close it again, whatever
        // fclose returns.
        if (std::fclose(file_.release()) != 0) {
            Fail(std::strerror(errno));
        }
        closed_ = true;
    }
    // Taking the new path first makes later failure messages name the file actually being claimed.
    path_ = path;
    if (replace) {
        std::error_code ec;
        RenameReplacing(temporary_, path, ec);
        if (ec) {
            Fail(ec.message());
        }
    } else {
        // Taken returns false and leaves the temporary in place for a retry, while Failed throws
        // and removes it.
        const TClaim claim = RenameWithoutReplacing(temporary_, path);
        if (claim == TClaim::Taken) {
            return false;
        }
        if (claim == TClaim::Failed) {
            Fail(std::strerror(errno));
        }
    }
    committed_ = true;
    // The new name itself lasts only once its folder is on the disk.
    FlushFolder(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."));
    return true;
}

} // namespace driftscope
