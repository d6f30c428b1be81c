/*
 * Reads a data packet with expat into a staging table. The constructor registers static callbacks
 * with the reader as their user data. Feed passes one piece to the parser, and each start element
 * goes through Start, which picks AddField, StartRows or AddRow by depth and element name. The
 * first fault is recorded by Fail, which stops the parser for good. Finish then turns a fault or a
 * parser error into one EDataPacketError that carries the line. In hand-over mode, the declaration
 * is checked, and the parser is suspended just after `<ROWDATA>`, with RowsOffset marking where
 * the rows begin.
 */
#include "model/packet_reader.h"

#include "model/packet_error.h"
#include "model/packet_format.h"
#include "values/text_utilities.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace driftscope {

// The input encoding is fixed to UTF-8 whatever the declaration says, and a parser that cannot be
// created is reported at once.
TPacketReader::TPacketReader(std::string sourceName, bool handOver)
    : source_(std::move(sourceName)), parser_(XML_ParserCreate("UTF-8")), handOver_(handOver) {
    if (!parser_) {
        throw EDataPacketError("Unable to create an XML parser");
    }
    // The parser keeps the reader's address for every callback, so the reader must stay where it
    // is while parsing.
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), &TPacketReader::OnStart, &TPacketReader::OnEnd);
    XML_SetStartDoctypeDeclHandler(parser_.get(), &TPacketReader::OnDoctype);
    XML_SetCharacterDataHandler(parser_.get(), &TPacketReader::OnText);
    // The declaration is watched only when handing over, so ownDeclaration_ matters only in that
    // mode.
    if (handOver_) {
        XML_SetXmlDeclHandler(parser_.get(), &TPacketReader::OnDeclaration);
#ifdef DRIFTSCOPE_EXPAT_REPARSE_DEFERRAL
        // A parser that defers small pieces would reach `<ROWDATA>` after the bytes that
        // hold it were passed on; this one reads only up to there, in pieces it is given.
        XML_SetReparseDeferralEnabled(parser_.get(), XML_FALSE);
#endif
    }
}

TPacketReader::TFed TPacketReader::Feed(const char* data, std::size_t size, bool last) {
    // A suspension comes only from HandOver's resumable stop. Fail's stop is not resumable, so
    // expat reports it as an error and Feed returns Failed.
    switch (XML_Parse(parser_.get(), data, static_cast<int>(size), last ? XML_TRUE : XML_FALSE)) {
    case XML_STATUS_ERROR:
        return TFed::Failed;
    case XML_STATUS_SUSPENDED:
        return TFed::HandedOver;
    default:
        return TFed::Parsed;
    }
}

// After Fail, expat knows only that it was aborted, so the recorded fault is preferred as the
// message. The line is taken from the parser's current position.
TDataTable TPacketReader::Finish(bool parsedOk) {
    if (!parsedOk || !fault_.empty()) {
        const auto line = XML_GetCurrentLineNumber(parser_.get());
        const std::string what =
            fault_.empty() ? XML_ErrorString(XML_GetErrorCode(parser_.get())) : fault_;
        throw EDataPacketError("Error reading data packet " + source_ + ": " + what + " (line " +
                               std::to_string(line) + ")");
    }
    // A packet with a root but no FIELDS or FIELD element is rejected even if it parsed.
    if (!sawRoot_ || !sawFields_) {
        throw EDataPacketError("Error reading data packet " + source_ +
                               ": the file holds no field list");
    }
    // A packet without `<ROWDATA>` never opened the table in StartRows, so it is opened here and
    // the caller gets an active, empty table. Moving the table out means Finish is meant to run
    // once.
    if (!table_.Active()) {
        table_.Open();
    }
    return std::move(table_);
}

void TPacketReader::OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    // Rejecting every DOCTYPE keeps entity declarations out of the packet.
    static_cast<TPacketReader*>(self)->Fail("a document type declaration is not allowed");
}

void TPacketReader::OnStart(void* self, const XML_Char* name, const XML_Char** atts) {
    auto* r = static_cast<TPacketReader*>(self);
    // Exceptions must not unwind through expat's C frames, so any std::exception from the handlers
    // is turned into a recorded fault and a stop.
    try {
        r->Start(name, atts);
    } catch (const std::exception& e) {
        r->Fail(e.what());
    }
}

void TPacketReader::OnEnd(void* self, const XML_Char*) {
    auto* r = static_cast<TPacketReader*>(self);
    // The end of the open ROWDATA leaves row mode before the depth drops. inRows_ stays set, so a
    // later FIELD or a second ROWDATA is still caught.
    if (r->depth_ == r->rowDataDepth_) {
        r->rowDataDepth_ = 0;
    }
    --r->depth_;
}

void TPacketReader::OnText(void* self, const XML_Char* text, int length) {
    auto* r = static_cast<TPacketReader*>(self);
    const std::string_view part(text, static_cast<std::size_t>(length));
    // Text may arrive split over several calls, and each piece is checked alone. Text outside the
    // row data is ignored.
    if (r->rowDataDepth_ > 0 && part.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        r->Fail("text in the row data");
    }
}

void TPacketReader::OnDeclaration(void* self, const XML_Char* version, const XML_Char* encoding,
                                  int standalone) {
    // This is true only for the declaration this program writes: version 1.0, no encoding and
    // standalone="yes".
    static_cast<TPacketReader*>(self)->ownDeclaration_ = version != nullptr &&
                                                         std::strcmp(version, "1.0") == 0 &&
                                                         encoding == nullptr && standalone == 1;
}

void TPacketReader::Fail(std::string what) {
    // Only the first message is kept, so the report names the fault that stopped the parse.
    if (fault_.empty()) {
        fault_ = std::move(what);
    }
    XML_StopParser(parser_.get(), XML_FALSE);
}

void TPacketReader::Start(const XML_Char* name, const XML_Char** atts) {
    // Every start counts, including one that then throws, because OnEnd decrements only for
    // elements expat actually opened.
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
            throw EDataPacketError("not a data packet (root element <" + std::string(name) + ">)");
        }
        sawRoot_ = true;
        // Nothing but the declaration and its line end before the root.
        if (handOver_ && !(ownDeclaration_ && XML_GetCurrentByteIndex(parser_.get()) ==
                                                  static_cast<XML_Index>(kDeclaration.size()))) {
            throw EDataPacketError("not written by this program");
        }
    } else if (std::strcmp(name, "FIELD") == 0) {
        // Once the rows start, the table is open and its fields are fixed.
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

void TPacketReader::AddField(const XML_Char** atts) {
    TFieldDef def;
    std::string type;
    bool sawWidth = false;
    bool sawLabel = false;
    // Expat gives the attributes as name and value pairs ending in a null name, and unknown
    // attributes are skipped. VISIBLE is false only for a case-insensitive FALSE, and an
    // unrecognised ALIGNMENT value falls back to Left.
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
    // Field names become attribute names in every ROW, so they must be valid XML names; an empty
    // or missing name fails here.
    if (!IsXmlName(def.name)) {
        throw EDataPacketError("'" + def.name + "' is not a valid field name");
    }
    // A missing fieldtype leaves the type empty and ends in the unknown type fault. A string field
    // also needs a positive WIDTH, so WIDTH="0" is rejected.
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
    // The default alignment depends on the kind, which is known only after the first pass. An
    // explicit ALIGNMENT, even an unrecognised one read as Left, is kept.
    bool hasAlignment = false;
    for (const XML_Char** a = atts; *a != nullptr; a += 2) {
        hasAlignment = hasAlignment || std::strcmp(a[0], "ALIGNMENT") == 0;
    }
    if (!hasAlignment) {
        def.alignment = TFieldDef::DefaultAlignment(def.kind);
    }
    // A DISPLAYLABEL counts even when it is empty.
    if (sawLabel) {
        labelled_.push_back(def.name);
    }
    table_.AddField(std::move(def));
}

void TPacketReader::StartRows() {
    if (inRows_) {
        throw EDataPacketError("a second row data section");
    }
    inRows_ = true;
    // The depth of ROWDATA is what OnEnd and Start compare against. The field names are captured
    // in field order after the table opens, so that AddRow can match attributes to field
    // positions.
    rowDataDepth_ = depth_;
    table_.Open();
    names_.clear();
    for (const TFieldDef& f : table_.Fields()) {
        names_.push_back(f.name);
    }
}

void TPacketReader::HandOver() {
    constexpr int kTagLength = 9; // <ROWDATA>
    // Depth 2 means ROWDATA is directly inside the root. A byte count of 9 means the tag is
    // exactly `<ROWDATA>`, with no attributes or spaces.
    if (depth_ != 2 || !sawFields_ || XML_GetCurrentByteCount(parser_.get()) != kTagLength) {
        throw EDataPacketError("not written by this program");
    }
    // This is the start of the tag plus its 9 bytes: the first byte after its '>', where the
    // writer puts a line end.
    rowsOffset_ = XML_GetCurrentByteIndex(parser_.get()) + kTagLength;
    // A resumable stop makes XML_Parse return suspended, which Feed reports as HandedOver.
    XML_StopParser(parser_.get(), XML_TRUE);
}

void TPacketReader::AddRow(const XML_Char** atts) {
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
            // RowState is skipped only when no field carries that name.
            if (std::strcmp(key, "RowState") == 0) {
                continue;
            }
            throw EDataPacketError("row attribute '" + std::string(key) + "' names no field");
        }
        expected = index + 1;
        // A value that does not convert throws, and OnStart turns that into the reader's fault.
        SetRowField(table_, static_cast<int>(index), a[1]);
    }
    table_.EndRow();
}

// The whole text must be a decimal int: from_chars accepts no leading '+' or space, and an
// overflowing value gives an error, so "+5", " 5" and "99999999999" are all rejected.
int TPacketReader::ParseInt(std::string_view text, const char* what) {
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        throw EDataPacketError("'" + std::string(text) + "' is not a valid " + what);
    }
    return v;
}

} // namespace driftscope
