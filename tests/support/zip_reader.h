#pragma once

#include <map>
#include <string>

namespace driftscope::test_support {

// The parts of a zip package by name (stored or deflated entries); empty when the file is
// not a readable zip.
std::map<std::string, std::string> ReadZip(const std::string& file);

// The texts of a workbook sheet's cells (counted from 1) in the sheet's order, one a line,
// looked up in the shared strings and left as the XML holds them ("a &amp; b").
std::string SheetTexts(const std::map<std::string, std::string>& parts, int sheet);

} // namespace driftscope::test_support
