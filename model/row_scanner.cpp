#include "model/row_scanner.h"

#include "model/packet_format.h"
#include "model/packet_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

namespace driftscope {
namespace {

// What a byte of an attribute value is to the row scanner.
enum TByte : std::uint8_t { kBad, kPlain, kQuote, kAmp, kLead2, kLead3, kLead4 };

constexpr std::array<TByte, 256> MakeClasses() {
    std::array<TByte, 256> t{};
    // Control characters stay bad: raw tabs and line ends are read as spaces, the others XML
    // forbids; `<` may not stand in a value.
    for (int c = 0x20; c <= 0x7F; ++c) {
        t[static_cast<std::size_t>(c)] = kPlain;
    }
    t['<'] = kBad;
    t['"'] = kQuote;
    t['&'] = kAmp;
    for (int c = 0xC2; c <= 0xDF; ++c) {
        t[static_cast<std::size_t>(c)] = kLead2;
    }
    for (int c = 0xE0; c <= 0xEF; ++c) {
        t[static_cast<std::size_t>(c)] = kLead3;
    }
    for (int c = 0xF0; c <= 0xF4; ++c) {
        t[static_cast<std::size_t>(c)] = kLead4;
    }
    return t;
}
constexpr std::array<TByte, 256> kClasses = MakeClasses();

// What the row scanner made of the bytes it was given.
enum class TScan {
    More,   // the complete rows were read; the rest needs the bytes that follow
    Done,   // the packet ended as this program ends it
    Refused // not the layout this program writes, or a value the table refuses
};

// Reads the row data of a packet in the layout WritePacket makes, straight into the table:
// `<ROW name="value" .../>` elements, attributes after single spaces in double quotes with
// the references the writer emits, separated by line ends, then `</ROWDATA></DATAPACKET>`
// and a line end. It accepts only input that the XML parser reads to the same rows and
// refuses everything else (other white space, comments, unknown references, characters XML
// forbids, bad UTF-8, a second use of an attribute, ...): the parser then reads the whole
// packet again, so what a packet means, or why it is wrong, is always the parser's answer.
class TRowScanner {
public:
    explicit TRowScanner(TDataTable& table) : table_(table) {
        for (const TFieldDef& f : table.Fields()) {
            patterns_.push_back(f.name + "=\"");
        }
        setInRow_.assign(patterns_.size() + 1, 0);
    }

    // Reads the complete items at the front of `data`; `used` tells how far. `last`: no
    // bytes follow.
    TScan Scan(std::string_view data, bool last, std::size_t& used) {
        const char* p = data.data();
        const char* const end = p + data.size();
        for (;;) {
            used = static_cast<std::size_t>(p - data.data());
            if (p == end) {
                return !last ? TScan::More : closed_ ? TScan::Done : TScan::Refused;
            }
            if (*p == '\n' && !(closed_ && endLine_)) {
                endLine_ = closed_;
                ++p;
                continue;
            }
            if (closed_) {
                return TScan::Refused;
            }
            TItem item = TItem::Bad;
            try {
                item = p + 1 < end && p[1] == '/' ? Close(p, end) : Row(p, end);
            } catch (const std::exception&) {
                return TScan::Refused;
            }
            if (item == TItem::Short && !last) {
                return TScan::More;
            }
            if (item != TItem::Complete) {
                return TScan::Refused;
            }
        }
    }

private:
    // An item is complete, cut short by the end of the bytes so far, or not acceptable.
    enum class TItem { Complete, Short, Bad };
    // An attribute of the row being read: a field (or -1 for the row state the reader
    // skips) and its text, in the input or, when it held references, in the scratch text.
    struct TValue {
        int field = -1;
        const char* text = nullptr;
        std::size_t offset = 0;
        std::size_t size = 0;
    };

    // Whether the text starts at p: complete, or short when the bytes end on a prefix of it.
    static TItem Starts(const char* p, const char* end, std::string_view text) {
        const auto have = static_cast<std::size_t>(end - p);
        if (have >= text.size()) {
            return std::memcmp(p, text.data(), text.size()) == 0 ? TItem::Complete : TItem::Bad;
        }
        return std::memcmp(p, text.data(), have) == 0 ? TItem::Short : TItem::Bad;
    }

    TItem Close(const char*& p, const char* end) {
        constexpr std::string_view kEnd = "</ROWDATA></DATAPACKET>";
        const TItem item = Starts(p, end, kEnd);
        if (item == TItem::Complete) {
            p += kEnd.size();
            closed_ = true;
        }
        return item;
    }

    TItem Row(const char*& p, const char* end) {
        const char* q = p;
        if (const TItem item = Starts(q, end, "<ROW"); item != TItem::Complete) {
            return item;
        }
        q += 4;
        ++row_;
        values_.clear();
        scratch_.clear();
        std::size_t expected = 0;
        for (;;) {
            if (q == end) {
                return TItem::Short;
            }
            if (*q == '/') {
                if (const TItem item = Starts(q, end, "/>"); item != TItem::Complete) {
                    return item;
                }
                Commit();
                p = q + 2;
                return TItem::Complete;
            }
            if (*q != ' ') {
                return TItem::Bad;
            }
            ++q;
            // Attributes come in field order, so the next field is the likely match.
            std::size_t index = patterns_.size();
            bool shortName = false;
            for (std::size_t k = 0; k < patterns_.size() && index == patterns_.size(); ++k) {
                const std::size_t i = (expected + k) % patterns_.size();
                const TItem item = Starts(q, end, patterns_[i]);
                index = item == TItem::Complete ? i : index;
                shortName = shortName || item == TItem::Short;
            }
            std::size_t length = 0;
            if (index < patterns_.size()) {
                length = patterns_[index].size();
                expected = index + 1;
            } else {
                constexpr std::string_view kRowState = "RowState=\"";
                const TItem item = Starts(q, end, kRowState);
                if (item != TItem::Complete) {
                    return shortName || item == TItem::Short ? TItem::Short : TItem::Bad;
                }
                length = kRowState.size();
            }
            // The parser refuses an attribute given twice.
            if (setInRow_[index] == row_) {
                return TItem::Bad;
            }
            setInRow_[index] = row_;
            q += length;
            TValue value;
            value.field = index < patterns_.size() ? static_cast<int>(index) : -1;
            if (const TItem item = Value(q, end, value); item != TItem::Complete) {
                return item;
            }
            values_.push_back(value);
        }
    }

    // The value from after its opening quote to after its closing one.
    TItem Value(const char*& q, const char* end, TValue& value) {
        const char* const start = q;
        const char* run = q;
        bool escaped = false;
        for (;;) {
            q = SkipPlain(q, end);
            if (q == end) {
                return TItem::Short;
            }
            const auto* u = reinterpret_cast<const unsigned char*>(q);
            std::size_t length = 0;
            switch (kClasses[*u]) {
            case kQuote:
                if (escaped) {
                    scratch_.append(run, q);
                    value.size = scratch_.size() - value.offset;
                } else {
                    value.text = start;
                    value.size = static_cast<std::size_t>(q - start);
                }
                ++q;
                return TItem::Complete;
            case kAmp: {
                if (!escaped) {
                    escaped = true;
                    value.offset = scratch_.size();
                }
                scratch_.append(run, q);
                if (const TItem item = Reference(q, end); item != TItem::Complete) {
                    return item;
                }
                run = q;
                continue;
            }
            case kLead2:
                length = 2;
                break;
            case kLead3:
                length = 3;
                break;
            case kLead4:
                length = 4;
                break;
            default:
                return TItem::Bad;
            }
            if (end - q < static_cast<std::ptrdiff_t>(length)) {
                return TItem::Short;
            }
            if (!XmlUtf8(u, length)) {
                return TItem::Bad;
            }
            q += length;
        }
    }

    // Skips the bytes that stand for themselves: eight at a time while none of the eight is
    // below 0x20 or above 0x7F or one of `"&<`, then one at a time.
    static const char* SkipPlain(const char* q, const char* end) {
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHigh = 0x8080808080808080;
        const auto anyBelow = [](std::uint64_t w, std::uint64_t n) {
            return (w - n * kOnes) & ~w & kHigh;
        };
        while (end - q >= 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, q, sizeof w);
            const std::uint64_t special =
                anyBelow(w, 0x20) | (w & kHigh) | anyBelow(w ^ ('"' * kOnes), 1) |
                anyBelow(w ^ ('&' * kOnes), 1) | anyBelow(w ^ ('<' * kOnes), 1);
            if (special != 0) {
                break;
            }
            q += 8;
        }
        while (q != end && kClasses[static_cast<unsigned char>(*q)] == kPlain) {
            ++q;
        }
        return q;
    }

    // A UTF-8 sequence of a character XML allows: no overlong forms, surrogates, U+FFFE,
    // U+FFFF or code points past U+10FFFF.
    static bool XmlUtf8(const unsigned char* u, std::size_t length) {
        const auto tail = [](unsigned char b) { return (b & 0xC0) == 0x80; };
        switch (length) {
        case 2:
            return tail(u[1]);
        case 3: {
            const bool second = u[0] == 0xE0   ? u[1] >= 0xA0 && u[1] <= 0xBF
                                : u[0] == 0xED ? u[1] >= 0x80 && u[1] <= 0x9F
                                               : tail(u[1]);
            const bool nonCharacter = u[0] == 0xEF && u[1] == 0xBF && u[2] >= 0xBE;
            return second && tail(u[2]) && !nonCharacter;
        }
        default: {
            const bool second = u[0] == 0xF0   ? u[1] >= 0x90 && u[1] <= 0xBF
                                : u[0] == 0xF4 ? u[1] >= 0x80 && u[1] <= 0x8F
                                               : tail(u[1]);
            return second && tail(u[2]) && tail(u[3]);
        }
        }
    }

    // A reference from its `&` to after its `;`, its character appended to the scratch text.
    TItem Reference(const char*& q, const char* end) {
        static constexpr std::array<std::pair<std::string_view, char>, 5> kNamed{
            {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}}};
        if (end - q < 2) {
            return TItem::Short;
        }
        if (q[1] != '#') {
            bool isShort = false;
            for (const auto& [text, c] : kNamed) {
                const TItem item = Starts(q, end, text);
                if (item == TItem::Complete) {
                    scratch_.push_back(c);
                    q += text.size();
                    return item;
                }
                isShort = isShort || item == TItem::Short;
            }
            return isShort ? TItem::Short : TItem::Bad;
        }
        const char* d = q + 2;
        const bool hex = d != end && *d == 'x';
        d += hex ? 1 : 0;
        char32_t cp = 0;
        for (;; ++d) {
            if (d == end) {
                return TItem::Short;
            }
            int digit = -1;
            if (*d >= '0' && *d <= '9') {
                digit = *d - '0';
            } else if (hex && *d >= 'a' && *d <= 'f') {
                digit = *d - 'a' + 10;
            } else if (hex && *d >= 'A' && *d <= 'F') {
                digit = *d - 'A' + 10;
            } else {
                break;
            }
            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(digit);
            if (cp > 0x10FFFF) {
                return TItem::Bad;
            }
        }
        // Without digits the number is 0, which no reference may name.
        if (*d != ';' || !XmlCharacter(cp)) {
            return TItem::Bad;
        }
        AppendUtf8(scratch_, cp);
        q = d + 1;
        return TItem::Complete;
    }

    // The characters a reference may name.
    static bool XmlCharacter(char32_t cp) {
        return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
               (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
    }

    static void AppendUtf8(std::string& out, char32_t cp) {
        const auto byte = [&](char32_t b) { out.push_back(static_cast<char>(b)); };
        if (cp < 0x80) {
            byte(cp);
        } else if (cp < 0x800) {
            byte(0xC0 | (cp >> 6));
            byte(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            byte(0xE0 | (cp >> 12));
            byte(0x80 | ((cp >> 6) & 0x3F));
            byte(0x80 | (cp & 0x3F));
        } else {
            byte(0xF0 | (cp >> 18));
            byte(0x80 | ((cp >> 12) & 0x3F));
            byte(0x80 | ((cp >> 6) & 0x3F));
            byte(0x80 | (cp & 0x3F));
        }
    }

    // The row is complete: its values go into the table as the reader would put them.
    void Commit() {
        table_.BeginRow();
        for (const TValue& v : values_) {
            if (v.field >= 0) {
                SetRowField(table_, v.field,
                            v.text != nullptr
                                ? std::string_view(v.text, v.size)
                                : std::string_view(scratch_).substr(v.offset, v.size));
            }
        }
        table_.EndRow();
    }

    TDataTable& table_;
    std::vector<std::string> patterns_; // `name="` of each field
    // The row that last set each field (the row state last): a second use is refused.
    std::vector<std::uint64_t> setInRow_;
    std::uint64_t row_ = 0;
    std::vector<TValue> values_;
    std::string scratch_;
    bool closed_ = false;
    bool endLine_ = false;
};

} // namespace

std::optional<TLoaded> ScanPacket(const std::string& source, std::size_t chunk,
                                  const TPacketPull& pull, const TBatchSink* sink) {
    // The parser gets small pieces so that its own buffer stays small.
    constexpr std::size_t kPiece = 4096;
    TPacketReader reader(source, true);
    std::vector<char> buffer(chunk);
    std::size_t have = 0;
    // Where buffer[0] is in the packet (the parser's own offsets may be 32 bits wide).
    std::uint64_t bufferOffset = 0;
    bool last = false;
    // Keeps the bytes from `keep` on and pulls more behind them: a chunk, or as many as were
    // kept, so that an item longer than a chunk is read again only a few times.
    const auto fill = [&](std::size_t keep) {
        const std::size_t kept = have - keep;
        std::memmove(buffer.data(), buffer.data() + keep, kept);
        bufferOffset += keep;
        const std::size_t want = std::max(chunk, kept);
        if (buffer.size() < kept + want) {
            buffer.resize(kept + want);
        }
        const std::optional<std::size_t> got = pull(buffer.data() + kept, want);
        if (!got) {
            return false;
        }
        have = kept + *got;
        last = *got < want;
        return true;
    };
    TPacketReader::TFed fed = TPacketReader::TFed::Parsed;
    while (fed == TPacketReader::TFed::Parsed) {
        if (last || !fill(have)) {
            return std::nullopt;
        }
        for (std::size_t at = 0; at < have && fed == TPacketReader::TFed::Parsed; at += kPiece) {
            fed = reader.Feed(buffer.data() + at, std::min(kPiece, have - at), false);
        }
    }
    const XML_Index rowsOffset = reader.RowsOffset();
    const auto rows = static_cast<std::uint64_t>(rowsOffset);
    if (fed != TPacketReader::TFed::HandedOver || rowsOffset < 0 || rows < bufferOffset ||
        rows > bufferOffset + have) {
        return std::nullopt;
    }
    auto from = static_cast<std::size_t>(rows - bufferOffset);
    TRowScanner scanner(reader.Table());
    if (sink != nullptr) {
        reader.Table().SetName(sink->tableName);
    }
    const auto handOn = [&] {
        if (sink == nullptr) {
            return true;
        }
        const bool more = sink->consume(reader.Table());
        reader.Table().EmptyTable();
        return more;
    };
    for (;;) {
        std::size_t used = 0;
        const TScan scan =
            scanner.Scan(std::string_view(buffer.data() + from, have - from), last, used);
        if (scan == TScan::Done) {
            break;
        }
        if (scan == TScan::Refused || !handOn() || !fill(from + used)) {
            return std::nullopt;
        }
        from = 0;
    }
    if (!handOn()) {
        return std::nullopt;
    }
    TDataTable table = reader.Finish(true);
    return TLoaded{std::move(table), reader.Labelled()};
}

} // namespace driftscope
