#pragma once

#include "model/data_table.h"

#include <expat.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace driftscope {

// The data packet's XML reader, which reads every packet and names every fault: expat
// callbacks fill a staging table; the first fault stops the parser. A reader that hands over
// stops right after the `<ROWDATA>` of a packet that begins as this program writes it, so
// that the row scanner can read the rest; for any other beginning it stops with a fault.
class TPacketReader {
public:
    enum class TFed { Parsed, HandedOver, Failed };

    TPacketReader(std::string sourceName, bool handOver);

    // Feeds one piece.
    TFed Feed(const char* data, std::size_t size, bool last);

    XML_Parser Parser() const { return parser_.get(); }
    // After a hand-over: the offset of the first byte after `<ROWDATA>`, and the staging table,
    // open, with its fields, waiting for the rows.
    XML_Index RowsOffset() const { return rowsOffset_; }
    TDataTable& Table() { return table_; }
    // Field names that carried their own display label in the file.
    const std::vector<std::string>& Labelled() const { return labelled_; }

    // Runs after the last piece; throws for any fault.
    TDataTable Finish(bool parsedOk);

private:
    static void OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int);

    static void OnStart(void* self, const XML_Char* name, const XML_Char** atts);

    static void OnEnd(void* self, const XML_Char*);

    // Between rows only white space may stand: a row replaced by text is a lost row.
    static void OnText(void* self, const XML_Char* text, int length);

    static void OnDeclaration(void* self, const XML_Char* version, const XML_Char* encoding,
                              int standalone);

    void Fail(std::string what);

    void Start(const XML_Char* name, const XML_Char** atts);

    void AddField(const XML_Char** atts);

    void StartRows();

    // Only a plain `<ROWDATA>` right inside the root, after the fields, is handed over.
    void HandOver();

    void AddRow(const XML_Char** atts);

    static int ParseInt(std::string_view text, const char* what);

    std::string source_;
    struct TParserDeleter {
        void operator()(XML_Parser p) const { XML_ParserFree(p); }
    };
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

} // namespace driftscope
