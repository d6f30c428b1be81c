/*
 * Reads a zip archive into a map from entry name to entry bytes, and pulls one workbook sheet's
 * shared-string cell texts out of that map. ReadZip finds the end-of-central-directory record and
 * walks each central header to its local header. It copies stored data as is and passes deflated
 * data through Inflate. SheetTexts builds the shared-string table by index and resolves each
 * shared-string cell of one sheet against it.
 */
#include "zip_reader.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace driftscope::test_support {
namespace {

// Reads bytes little-endian, starting from the highest one: bytes 0x34 0x12 with bytes 2 give
// 0x12, then 0x1234. The caller keeps at + bytes within b.
std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

bool Inflate(const std::string& in, std::size_t size, std::string& out) {
    out.assign(size, '\0');
    z_stream z{};
    // Negative window bits select raw deflate with no zlib header, which is how zip entries hold
    // their data.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // A single Z_FINISH call into a buffer of exactly the declared size. Output longer than size
    // never reaches the stream end, and shorter output fails the total_out check, so both give
    // false.
    const int r = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return r == Z_STREAM_END && z.total_out == size;
}

} // namespace

std::map<std::string, std::string> ReadZip(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(f), {}};
    std::map<std::string, std::string> parts;
    // The end-of-directory record is the last thing in the file (no comment is written).
    const std::size_t end = b.rfind(std::string("PK\x05\x06", 4));
    // 22 bytes is the fixed size of this record; a shorter tail cannot hold its fields, so the
    // result is empty.
    if (end == std::string::npos || end + 22 > b.size()) {
        return parts;
    }
    const std::uint32_t count = Le(b, end + 10, 2);
    std::size_t at = Le(b, end + 16, 4);
    // 46 bytes is the fixed central header size; the loop stops early rather than read a header
    // past the buffer.
    for (std::uint32_t i = 0; i < count && at + 46 <= b.size(); ++i) {
        const std::uint32_t method = Le(b, at + 10, 2);
        const std::uint32_t packed = Le(b, at + 20, 4);
        const std::uint32_t size = Le(b, at + 24, 4);
        const std::uint32_t nameLength = Le(b, at + 28, 2);
        const std::uint32_t extra = Le(b, at + 30, 2);
        const std::uint32_t comment = Le(b, at + 32, 2);
        const std::uint32_t local = Le(b, at + 42, 4);
        const std::string name = b.substr(at + 46, nameLength);
        // Entry data starts after the 30-byte local header plus the local header's own name and
        // extra lengths, which may differ from the central header's.
        const std::size_t data = local + 30 + Le(b, local + 26, 2) + Le(b, local + 28, 2);
        const std::string raw = b.substr(data, packed);
        std::string content;
        if (method == 0) {
            content = raw;
        } else if (method != 8 || !Inflate(raw, size, content)) {
            return {};
        }
        parts[name] = content;
        at += 46 + nameLength + extra + comment;
    }
    return parts;
}

std::string SheetTexts(const std::map<std::string, std::string>& parts, int sheet) {
    std::vector<std::string> strings;
    const auto sst = parts.find("xl/sharedStrings.xml");
    if (sst != parts.end()) {
        const std::string& xml = sst->second;
        // Only the first <t> of each <si> is taken, and the search resumes at its </t>, so index n
        // is the n-th <si>.
        for (auto at = xml.find("<si>"); at != std::string::npos; at = xml.find("<si>", at)) {
            const auto start = xml.find('>', xml.find("<t", at)) + 1;
            const auto end = xml.find("</t>", start);
            strings.push_back(xml.substr(start, end - start));
            at = end;
        }
    }
    std::string texts;
    // Sheet 2 reads "xl/worksheets/sheet2.xml"; if that part is absent the result is an empty
    // string.
    const auto part = parts.find("xl/worksheets/sheet" + std::to_string(sheet) + ".xml");
    if (part == parts.end()) {
        return texts;
    }
    const std::string& xml = part->second;
    const std::string cell = "t=\"s\"><v>";
    // Only cells written as t="s" directly followed by <v> count. Their value is a shared-string
    // index, and an index outside the table yields "<missing string>".
    for (auto at = xml.find(cell); at != std::string::npos; at = xml.find(cell, at)) {
        at += cell.size();
        const std::size_t number = std::stoul(xml.substr(at, xml.find('<', at) - at));
        texts += (number < strings.size() ? strings[number] : "<missing string>") + "\n";
    }
    return texts;
}

} // namespace driftscope::test_support
