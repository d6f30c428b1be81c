// Feeds arbitrary bytes to the data packet reader: the row scanner (reading in the usual
// pieces and in small ones, so that rows cross pieces) and the parser alone must agree on the
// table or the fault, and whatever is accepted must write and read back to the same rows.
#include "model/data_packet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace driftscope;

namespace {

// The fault of a load, empty when it succeeded; a failed load leaves no rows.
std::string Load(TDataTable& table, std::string_view input,
                 const TDataPacket::TLoadOptions& options) {
    try {
        TDataPacket::LoadFromString(table, input, "fuzz input", options);
        return {};
    } catch (const EDataPacketError& e) {
        if (table.RecordCount() != 0) {
            std::abort();
        }
        return std::string("packet: ") + e.what();
    } catch (const EDataTableError& e) {
        if (table.RecordCount() != 0) {
            std::abort();
        }
        return std::string("table: ") + e.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    TDataTable table("cdsFuzz");
    TDataTable pieces("cdsFuzz");
    TDataTable parsed("cdsFuzz");
    const std::string fault = Load(table, input, {});
    if (Load(pieces, input, {.chunkSize = 1 + size % 61}) != fault ||
        Load(parsed, input, {.scanner = false}) != fault) {
        std::abort();
    }
    if (!fault.empty()) {
        return 0;
    }
    const std::string written = TDataPacket::SaveToString(table);
    if (TDataPacket::SaveToString(pieces) != written ||
        TDataPacket::SaveToString(parsed) != written) {
        std::abort();
    }
    TDataTable back("cdsBack");
    TDataPacket::LoadFromString(back, written, "rewritten");
    if (back.RecordCount() != table.RecordCount() || TDataPacket::SaveToString(back) != written) {
        std::abort();
    }
    return 0;
}
