#include "model/data_packet.h"

#include "platform/file_paths.h"
#include "platform/process_info.h"
#include "values/text_utilities.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

namespace driftscope {
namespace {

constexpr std::size_t kChunk = 1 << 20;
// The first line of every packet this program writes.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" standalone=\"yes\"?>\n";

// Characters that the format escapes, indexed by byte.
constexpr std::array<const char*, 128> MakeEscapes() {
    std::array<const char*, 128> t{};
    t['<'] = "&lt;";
    t['>'] = "&gt;";
    t['"'] = "&quot;";
    t['&'] = "&amp;";
    t['\''] = "&apos;";
    t['\r'] = "&#013;";
    t['\n'] = "&#010;";
    t['\t'] = "&#009;";
    t['\\'] = "&#092;";
    return t;
}
constexpr auto kEscapes = MakeEscapes();
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of a valid UTF-8 sequence at `i`, or 0; `xmlChar` tells whether XML may carry it.
std::size_t Utf8Length(std::string_view s, std::size_t i, bool& xmlChar) {
    char32_t cp = 0;
    const std::size_t len = TTextUtilities::DecodeUtf8(s, i, cp);
    if (len == 0) {
        return 0;
    }
    const bool notXml =
        (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF;
    xmlChar = !notXml;
    return len;
}

bool IsXmlName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!(letter || (i > 0 && other))) {
            return false;
        }
    }
    return true;
}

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
    if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.millisecond != 0) {
        out.push_back('T');
        AppendDigits(out, p.hour, 2);
        out.push_back(':');
        AppendDigits(out, p.minute, 2);
        out.push_back(':');
        AppendDigits(out, p.second * 1000 + p.millisecond, 5);
    }
}

// The end of every packet this program writes.
constexpr std::string_view kPacketEnd = "</ROWDATA></DATAPACKET>\n";

// The declaration and the field definitions of a table's packet, up to its first row.
void AppendPacketHeader(const TDataTable& table, std::string& out) {
    out.append(kDeclaration).append("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    for (const TFieldDef& f : table.Fields()) {
        if (!IsXmlName(f.name)) {
            throw EDataPacketError("Field name '" + f.name + "' of table " + table.Name() +
                                   " cannot be written to a data packet");
        }
        out.append("<FIELD attrname=\"");
        TDataPacket::AppendEscaped(out, f.name);
        out.append("\" fieldtype=\"").append(TypeName(f.kind)).append("\"");
        if (f.kind == TFieldKind::String) {
            out.append(" WIDTH=\"").append(std::to_string(f.size)).append("\"");
        }
        out.append(" DISPLAYLABEL=\"");
        TDataPacket::AppendEscaped(out, f.displayLabel);
        out.append("\" DISPLAYWIDTH=\"").append(std::to_string(f.displayWidth));
        out.append("\" VISIBLE=\"").append(f.visible ? "TRUE" : "FALSE").append("\"");
        if (!f.displayFormat.empty()) {
            out.append(" DISPLAYFORMAT=\"");
            TDataPacket::AppendEscaped(out, f.displayFormat);
            out.append("\"");
        }
        out.append(" ALIGNMENT=\"").append(AlignmentName(f.alignment)).append("\"/>");
    }
    out.append("</FIELDS><PARAMS/></METADATA><ROWDATA>\n");
}

// One row: an attribute for each field that is not null, in field order.
void AppendPacketRow(const std::vector<TFieldDef>& fields, const TDataTable::TCell* row,
                     std::string& out) {
    std::array<char, 64> num{};
    out.append("<ROW");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TDataTable::TCell& cell = row[i];
        if (cell.IsNull()) {
            continue;
        }
        out.push_back(' ');
        out.append(fields[i].name);
        out.append("=\"");
        switch (fields[i].kind) {
        case TFieldKind::String:
            TDataPacket::AppendEscaped(out, cell.Text());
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

// The whole text as an integer of the field's width; anything else is a fault.
template <typename T>
T ParseInteger(const TFieldDef& def, std::string_view text) {
    T v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        throw EDataPacketError("'" + std::string(text) + "' in field '" + def.name +
                               "' is not an integer");
    }
    return v;
}

// Sets a field of the table's pending row from its packet text.
void SetRowField(TDataTable& table, int field, std::string_view text) {
    const TFieldDef& def = table.Field(field);
    switch (def.kind) {
    case TFieldKind::String:
        table.SetRowString(field, text);
        return;
    case TFieldKind::Integer:
        table.SetRowInteger(field, ParseInteger<std::int32_t>(def, text));
        return;
    case TFieldKind::LargeInt:
        table.SetRowLargeInt(field, ParseInteger<std::int64_t>(def, text));
        return;
    case TFieldKind::Boolean:
        if (TTextUtilities::SameText(text, "TRUE") || TTextUtilities::SameText(text, "FALSE")) {
            table.SetRowBoolean(field, TTextUtilities::SameText(text, "TRUE"));
            return;
        }
        throw EDataPacketError("'" + std::string(text) + "' in field '" + def.name +
                               "' is not a boolean");
    case TFieldKind::DateTime:
        if (const auto v = TDateTimeUtilities::ParsePacketText(text)) {
            table.SetRowFloat(field, *v);
            return;
        }
        throw EDataPacketError("'" + std::string(text) + "' in field '" + def.name +
                               "' is not a date-time");
    case TFieldKind::Float: {
        double v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
            throw EDataPacketError("'" + std::string(text) + "' in field '" + def.name +
                                   "' is not a number");
        }
        table.SetRowFloat(field, v);
        return;
    }
    }
}

struct TParserDeleter {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

// Streaming reader: expat callbacks fill a staging table; the first fault stops the parser.
// A reader that hands over stops right after the `<ROWDATA>` of a packet that begins as this
// program writes it, so that the row scanner can read the rest; for any other beginning it
// stops with a fault.
class TPacketReader {
public:
    enum class TFed { Parsed, HandedOver, Failed };

    TPacketReader(std::string sourceName, bool handOver)
        : source_(std::move(sourceName)), parser_(XML_ParserCreate("UTF-8")), handOver_(handOver) {
        if (!parser_) {
            throw EDataPacketError("Unable to create an XML parser");
        }
        XML_SetUserData(parser_.get(), this);
        XML_SetElementHandler(parser_.get(), &TPacketReader::OnStart, &TPacketReader::OnEnd);
        XML_SetStartDoctypeDeclHandler(parser_.get(), &TPacketReader::OnDoctype);
        XML_SetCharacterDataHandler(parser_.get(), &TPacketReader::OnText);
        if (handOver_) {
            XML_SetXmlDeclHandler(parser_.get(), &TPacketReader::OnDeclaration);
#ifdef DRIFTSCOPE_EXPAT_REPARSE_DEFERRAL
            // A parser that defers small pieces would reach `<ROWDATA>` after the bytes that
            // hold it were passed on; this one reads only up to there, in pieces it is given.
            XML_SetReparseDeferralEnabled(parser_.get(), XML_FALSE);
#endif
        }
    }

    // Feeds one piece.
    TFed Feed(const char* data, std::size_t size, bool last) {
        switch (
            XML_Parse(parser_.get(), data, static_cast<int>(size), last ? XML_TRUE : XML_FALSE)) {
        case XML_STATUS_ERROR:
            return TFed::Failed;
        case XML_STATUS_SUSPENDED:
            return TFed::HandedOver;
        default:
            return TFed::Parsed;
        }
    }

    XML_Parser Parser() const {
        return parser_.get();
    }
    // After a hand-over: the offset of the first byte after `<ROWDATA>`, and the staging table,
    // open, with its fields, waiting for the rows.
    XML_Index RowsOffset() const {
        return rowsOffset_;
    }
    TDataTable& Table() {
        return table_;
    }
    // Field names that carried their own display label in the file.
    const std::vector<std::string>& Labelled() const {
        return labelled_;
    }

    // Runs after the last piece; throws for any fault.
    TDataTable Finish(bool parsedOk) {
        if (!parsedOk || !fault_.empty()) {
            const auto line = XML_GetCurrentLineNumber(parser_.get());
            const std::string what =
                fault_.empty() ? XML_ErrorString(XML_GetErrorCode(parser_.get())) : fault_;
            throw EDataPacketError("Error reading data packet " + source_ + ": " + what +
                                   " (line " + std::to_string(line) + ")");
        }
        if (!sawRoot_ || !sawFields_) {
            throw EDataPacketError("Error reading data packet " + source_ +
                                   ": the file holds no field list");
        }
        if (!table_.Active()) {
            table_.Open();
        }
        return std::move(table_);
    }

private:
    static void OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<TPacketReader*>(self)->Fail("a document type declaration is not allowed");
    }

    static void OnStart(void* self, const XML_Char* name, const XML_Char** atts) {
        auto* r = static_cast<TPacketReader*>(self);
        try {
            r->Start(name, atts);
        } catch (const std::exception& e) {
            r->Fail(e.what());
        }
    }

    static void OnEnd(void* self, const XML_Char*) {
        auto* r = static_cast<TPacketReader*>(self);
        if (r->depth_ == r->rowDataDepth_) {
            r->rowDataDepth_ = 0;
        }
        --r->depth_;
    }

    // Between rows only white space may stand: a row replaced by text is a lost row.
    static void OnText(void* self, const XML_Char* text, int length) {
        auto* r = static_cast<TPacketReader*>(self);
        const std::string_view part(text, static_cast<std::size_t>(length));
        if (r->rowDataDepth_ > 0 && part.find_first_not_of(" \t\r\n") != std::string_view::npos) {
            r->Fail("text in the row data");
        }
    }

    static void OnDeclaration(void* self, const XML_Char* version, const XML_Char* encoding,
                              int standalone) {
        static_cast<TPacketReader*>(self)->ownDeclaration_ = version != nullptr &&
                                                             std::strcmp(version, "1.0") == 0 &&
                                                             encoding == nullptr && standalone == 1;
    }

    void Fail(std::string what) {
        if (fault_.empty()) {
            fault_ = std::move(what);
        }
        XML_StopParser(parser_.get(), XML_FALSE);
    }

    void Start(const XML_Char* name, const XML_Char** atts) {
        ++depth_;
        if (rowDataDepth_ > 0) {
            // Every element of the row data is a row: anything else there stands for a row
            // that would be lost without a word and then read as added.
            if (std::strcmp(name, "ROW") != 0 || depth_ != rowDataDepth_ + 1) {
                throw EDataPacketError("an element <" + std::string(name) + "> in the row data");
            }
            AddRow(atts);
        } else if (depth_ == 1) {
            if (std::strcmp(name, "DATAPACKET") != 0) {
                throw EDataPacketError("not a data packet (root element <" + std::string(name) +
                                       ">)");
            }
            sawRoot_ = true;
            // Nothing but the declaration and its line end before the root.
            if (handOver_ &&
                !(ownDeclaration_ && XML_GetCurrentByteIndex(parser_.get()) ==
                                         static_cast<XML_Index>(kDeclaration.size()))) {
                throw EDataPacketError("not written by this program");
            }
        } else if (std::strcmp(name, "FIELD") == 0) {
            if (inRows_) {
                throw EDataPacketError("a field definition after the rows");
            }
            sawFields_ = true;
            AddField(atts);
        } else if (std::strcmp(name, "FIELDS") == 0) {
            sawFields_ = true;
        } else if (std::strcmp(name, "ROWDATA") == 0) {
            StartRows();
            if (handOver_) {
                HandOver();
            }
        } else if (std::strcmp(name, "ROW") == 0) {
            throw EDataPacketError("a row outside the row data");
        }
    }

    void AddField(const XML_Char** atts) {
        TFieldDef def;
        std::string type;
        bool sawWidth = false;
        bool sawLabel = false;
        for (const XML_Char** a = atts; *a != nullptr; a += 2) {
            const std::string_view key = a[0];
            const std::string_view value = a[1];
            if (key == "attrname") {
                def.name = value;
            } else if (key == "fieldtype") {
                type = value;
            } else if (key == "WIDTH") {
                def.size = ParseInt(value, "field width");
                sawWidth = true;
            } else if (key == "DISPLAYLABEL") {
                def.displayLabel = value;
                sawLabel = true;
            } else if (key == "DISPLAYWIDTH") {
                def.displayWidth = ParseInt(value, "display width");
            } else if (key == "VISIBLE") {
                def.visible = !TTextUtilities::SameText(value, "FALSE");
            } else if (key == "DISPLAYFORMAT") {
                def.displayFormat = value;
            } else if (key == "ALIGNMENT") {
                def.alignment = value == "right"    ? TAlignment::Right
                                : value == "center" ? TAlignment::Center
                                                    : TAlignment::Left;
            }
        }
        if (!IsXmlName(def.name)) {
            throw EDataPacketError("'" + def.name + "' is not a valid field name");
        }
        if (type == "string" || type == "string.uni") {
            def.kind = TFieldKind::String;
            if (!sawWidth || def.size <= 0) {
                throw EDataPacketError("string field '" + def.name + "' has no valid WIDTH");
            }
        } else if (type == "i4") {
            def.kind = TFieldKind::Integer;
        } else if (type == "i8") {
            def.kind = TFieldKind::LargeInt;
        } else if (type == "boolean") {
            def.kind = TFieldKind::Boolean;
        } else if (type == "dateTime") {
            def.kind = TFieldKind::DateTime;
        } else if (type == "r8") {
            def.kind = TFieldKind::Float;
        } else {
            throw EDataPacketError("field '" + def.name + "' has the unknown type '" + type + "'");
        }
        bool hasAlignment = false;
        for (const XML_Char** a = atts; *a != nullptr; a += 2) {
            hasAlignment = hasAlignment || std::strcmp(a[0], "ALIGNMENT") == 0;
        }
        if (!hasAlignment) {
            def.alignment = TFieldDef::DefaultAlignment(def.kind);
        }
        if (sawLabel) {
            labelled_.push_back(def.name);
        }
        table_.AddField(std::move(def));
    }

    void StartRows() {
        if (inRows_) {
            throw EDataPacketError("a second row data section");
        }
        inRows_ = true;
        rowDataDepth_ = depth_;
        table_.Open();
        names_.clear();
        for (const TFieldDef& f : table_.Fields()) {
            names_.push_back(f.name);
        }
    }

    // Only a plain `<ROWDATA>` right inside the root, after the fields, is handed over.
    void HandOver() {
        constexpr int kTagLength = 9; // <ROWDATA>
        if (depth_ != 2 || !sawFields_ || XML_GetCurrentByteCount(parser_.get()) != kTagLength) {
            throw EDataPacketError("not written by this program");
        }
        rowsOffset_ = XML_GetCurrentByteIndex(parser_.get()) + kTagLength;
        XML_StopParser(parser_.get(), XML_TRUE);
    }

    void AddRow(const XML_Char** atts) {
        table_.BeginRow();
        std::size_t expected = 0;
        for (const XML_Char** a = atts; *a != nullptr; a += 2) {
            const char* key = a[0];
            // Attributes come in field order, so the next field is the likely match.
            std::size_t index = names_.size();
            for (std::size_t k = 0; k < names_.size(); ++k) {
                const std::size_t i = (expected + k) % names_.size();
                if (names_[i] == key) {
                    index = i;
                    break;
                }
            }
            if (index == names_.size()) {
                if (std::strcmp(key, "RowState") == 0) {
                    continue;
                }
                throw EDataPacketError("row attribute '" + std::string(key) + "' names no field");
            }
            expected = index + 1;
            SetRowField(table_, static_cast<int>(index), a[1]);
        }
        table_.EndRow();
    }

    static int ParseInt(std::string_view text, const char* what) {
        int v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
            throw EDataPacketError("'" + std::string(text) + "' is not a valid " + what);
        }
        return v;
    }

    std::string source_;
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, TParserDeleter> parser_;
    TDataTable table_;
    std::vector<std::string> names_;
    std::vector<std::string> labelled_;
    std::string fault_;
    bool handOver_ = false;
    bool ownDeclaration_ = false;
    XML_Index rowsOffset_ = -1;
    int depth_ = 0;
    bool sawRoot_ = false;
    bool sawFields_ = false;
    bool inRows_ = false;
    int rowDataDepth_ = 0; // the depth of the open row data, 0 outside it
};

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

// Reads a packet in this program's layout: the parser reads up to the row data, the scanner
// the rows. The bytes come from `pull` (how many it put in the buffer, fewer than asked only
// at the end, nothing for a read error) a chunk at a time. Nothing for any other packet, a
// fault or a read error: the parser then reads the packet from the start and names the fault.
// With a sink the rows go to it, and nothing also comes back when it stopped the reading.
template <typename Pull>
std::optional<TLoaded> ScanPacket(const std::string& source, std::size_t chunk, Pull&& pull,
                                  const TBatchSink* sink = nullptr) {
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

// Display properties a file did not carry come from the table's earlier definition of the
// same field, and its order is kept when the new fields still have it.
void AdoptLoaded(TDataTable& table, TDataTable loaded, const std::vector<std::string>& labelled) {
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
    const std::string order = table.IndexFieldNames();
    const bool descending = table.IndexDescending();
    bool orderFits = true;
    for (const std::string& part : TTextUtilities::Split(order, ';')) {
        orderFits = orderFits && (part.empty() || loaded.FindField(part) >= 0);
    }
    table.AdoptContent(std::move(loaded));
    table.SetIndexFieldNames(orderFits ? order : std::string(), descending);
    table.First();
}

// Pulls a file's bytes for ScanPacket.
auto FilePull(std::ifstream& in) {
    return [&in](char* to, std::size_t size) -> std::optional<std::size_t> {
        in.read(to, static_cast<std::streamsize>(size));
        if (in.bad()) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(in.gcount());
    };
}

void EmptyIfOpen(TDataTable& table) {
    if (table.Active()) {
        table.EmptyTable();
    }
}

} // namespace

void TDataPacket::AppendEscaped(std::string& out, std::string_view value) {
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < value.size()) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x80) {
            const char* escape = kEscapes[c];
            if (escape == nullptr && c >= 0x20) {
                ++i;
                continue;
            }
            out.append(value.substr(start, i - start));
            out.append(escape != nullptr ? std::string_view(escape) : kReplacement);
            start = ++i;
            continue;
        }
        bool xmlChar = false;
        const std::size_t len = Utf8Length(value, i, xmlChar);
        if (len > 0 && xmlChar) {
            i += len;
            continue;
        }
        out.append(value.substr(start, i - start));
        out.append(kReplacement);
        i += len > 0 ? len : 1;
        start = i;
    }
    out.append(value.substr(start));
}

std::string TDataPacket::SaveToString(const TDataTable& table) {
    std::string out;
    AppendPacketHeader(table, out);
    table.ForEachRow(
        [&](const TDataTable::TCell* row) { AppendPacketRow(table.Fields(), row, out); });
    out.append(kPacketEnd);
    return out;
}

std::filesystem::path TDataPacket::TemporaryName(const std::filesystem::path& path) {
    std::filesystem::path temp = path;
    temp += "." + std::to_string(TProcessInfo::CurrentProcessId()) + ".tmp";
    return temp;
}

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
    WriteFile(table, path, true);
}

bool TDataPacket::SaveToNewFile(const TDataTable& table, const std::filesystem::path& path) {
    return WriteFile(table, path, false);
}

bool TDataPacket::WriteFile(const TDataTable& table, const std::filesystem::path& path,
                            bool replace) {
    TPacketWriter writer(table, path);
    writer.Append(table);
    return writer.Commit(path, replace);
}

TPacketWriter::TPacketWriter(const TDataTable& layout, const std::filesystem::path& path)
    : path_(path), temporary_(TDataPacket::TemporaryName(path)), fields_(layout.Fields()) {
    buffer_.reserve(kChunk + kChunk / 4);
    try {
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
    if (!committed_) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

void TPacketWriter::Fail(const std::string& why) {
    file_.reset();
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    committed_ = true; // nothing is left to remove
    throw EDataPacketError("Unable to write " + TFilePaths::ToText(path_) + ": " + why);
}

void TPacketWriter::Drain() {
    if (!file_ || std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size()) {
        Fail(file_ ? std::strerror(errno) : "the file is closed");
    }
    buffer_.clear();
}

void TPacketWriter::Append(const TDataTable& rows) {
    if (closed_) {
        throw EDataPacketError("Unable to write " + TFilePaths::ToText(path_) +
                               ": the packet is complete");
    }
    rows.ForEachRow([&](const TDataTable::TCell* row) {
        AppendPacketRow(fields_, row, buffer_);
        if (buffer_.size() >= kChunk) {
            Drain();
        }
    });
    rowCount_ += static_cast<std::size_t>(rows.RecordCount());
}

bool TPacketWriter::Commit(const std::filesystem::path& path, bool replace) {
    if (!closed_) {
        buffer_.append(kPacketEnd);
        Drain();
        if (!FlushToDisk(file_.get())) {
            Fail(std::strerror(errno));
        }
        if (std::fclose(file_.release()) != 0) {
            Fail(std::strerror(errno));
        }
        closed_ = true;
    }
    path_ = path;
    if (replace) {
        std::error_code ec;
        RenameReplacing(temporary_, path, ec);
        if (ec) {
            Fail(ec.message());
        }
    } else {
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

void TDataPacket::LoadFromString(TDataTable& table, std::string_view data,
                                 std::string_view sourceName) {
    LoadFromString(table, data, sourceName, TLoadOptions{});
}

TDataPacket::TRowReader TDataPacket::LoadFromString(TDataTable& table, std::string_view data,
                                                    std::string_view sourceName,
                                                    const TLoadOptions& options) {
    EmptyIfOpen(table);
    try {
        const std::size_t chunk = std::max<std::size_t>(options.chunkSize, 1);
        if (options.scanner) {
            std::size_t pos = 0;
            const auto pull = [&](char* to, std::size_t size) -> std::optional<std::size_t> {
                const std::size_t n = std::min(size, data.size() - pos);
                std::memcpy(to, data.data() + pos, n);
                pos += n;
                return n;
            };
            if (std::optional<TLoaded> scanned = ScanPacket(std::string(sourceName), chunk, pull)) {
                AdoptLoaded(table, std::move(scanned->table), scanned->labelled);
                return TRowReader::Scanner;
            }
        }
        TPacketReader reader{std::string(sourceName), false};
        bool ok = true;
        // Fed in pieces so that sizes beyond the parser's int length are fine.
        std::size_t pos = 0;
        do {
            const std::size_t n = std::min(chunk, data.size() - pos);
            ok = reader.Feed(data.data() + pos, n, pos + n == data.size()) !=
                 TPacketReader::TFed::Failed;
            pos += n;
        } while (ok && pos < data.size());
        TDataTable loaded = reader.Finish(ok);
        AdoptLoaded(table, std::move(loaded), reader.Labelled());
        return TRowReader::Parser;
    } catch (...) {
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
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            throw EDataPacketError("Unable to open data packet " + TFilePaths::ToText(path));
        }
        TPacketReader reader{TFilePaths::ToText(path), false};
        bool ok = true;
        bool last = false;
        while (ok && !last) {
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
    if (error) {
        std::rethrow_exception(error);
    }
    return read;
}

} // namespace driftscope
