// Feeds arbitrary text to the date and value text parsers: date-times in every form the
// program reads, numbers, the table's conversions of texts into each field kind, and
// date-time patterns.
#include "base/configuration.h"
#include "fuzz_input.h"
#include "model/data_table.h"
#include "values/date_time.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace driftscope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TFuzzInput input(data, size);
    const std::string pattern = input.Text();
    const std::string text(input.Rest());

    // What is read back from its own text is read back the same.
    if (const auto packet = TDateTimeUtilities::ParsePacketText(text)) {
        const auto again =
            TDateTimeUtilities::ParsePacketText(TDateTimeUtilities::PacketText(*packet));
        if (!again ||
            TDateTimeUtilities::PacketText(*again) != TDateTimeUtilities::PacketText(*packet)) {
            std::abort();
        }
    }
    if (const auto value = TDateTimeUtilities::ParseText(text)) {
        TDateTimeUtilities::FormatDateTime(pattern, *value);
        TDateTimeUtilities::FormatDateTimeText(*value);
    }
    if (const auto number = TDateTimeUtilities::TextToFloat(text);
        number && std::isfinite(*number)) {
        const std::string written = TDateTimeUtilities::FloatToText(*number);
        const auto again = TDateTimeUtilities::TextToFloat(written);
        if (!again || TDateTimeUtilities::FloatToText(*again) != written) {
            std::abort();
        }
    }
    TConfiguration::ParseBaselineWizardDays(text);

    // The text stored into a field of each kind, and shown again.
    TDataTable table("cdsValues");
    int field = 0;
    for (const TFieldKind kind : {TFieldKind::String, TFieldKind::Integer, TFieldKind::Boolean,
                                  TFieldKind::DateTime, TFieldKind::Float}) {
        TFieldDef def;
        def.name = "f" + std::to_string(field++);
        def.kind = kind;
        def.size = kind == TFieldKind::String ? 20 : 0;
        table.AddField(def);
    }
    table.Open();
    table.Append();
    for (int f = 0; f < table.FieldCount(); ++f) {
        try {
            table.SetAsString(f, text);
        } catch (const EDataTableError&) {
            // Not a value of this kind: refused, as it should be.
        }
    }
    table.Post();
    for (int f = 0; f < table.FieldCount(); ++f) {
        table.AsString(f);
    }
    return 0;
}
