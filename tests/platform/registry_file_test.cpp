/*
 * Tests TRegFile, the .reg text reader and writer, against the in-memory fake registry. Parse
 * turns text into a list of TRegChange that Apply commits. ExportKey turns a subtree back into
 * text in version 5 or REGEDIT4 form, and SaveText writes that text in the format's encoding.
 * DecodeBytes and ParseFile read bytes back into text. The tests cover every value form, deletion
 * lines, line-numbered ERegFileError on bad input, UTF-16 input with a byte-order mark, escapes in
 * quoted text, REGEDIT4 as Windows-1252, and text that is not UTF-8. The TTempFolderTest base
 * supplies dir_ for the files written.
 */
#include "../support/registry_test_support.h"
#include "platform/fake/fake_registry.h"
#include "platform/registry_file.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace driftscope;

namespace {

class RegFileTest : public test_support::TTempFolderTest {};

constexpr TRootKey HKCU = TRootKey::CurrentUser;

// The sample covers a comment, the default value, escaped backslashes and quotes, a dword, hex
// bytes continued onto a second line by a trailing backslash, the hex(2), hex(7), hex(b) and
// hex(0) forms, and a subkey.
const char* const kSample = "Windows Registry Editor Version 5.00\r\n"
                            "\r\n"
                            "; a comment\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Sample]\r\n"
                            "@=\"default\"\r\n"
                            "\"Path\"=\"C:\\\\Program Files\\\\\"\r\n"
                            "\"Quote\"=\"say \\\"hi\\\"\"\r\n"
                            "\"Count\"=dword:0000002a\r\n"
                            "\"Bytes\"=hex:01,02,\\\r\n"
                            "  03,ff\r\n"
                            "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                            "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
                            "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                            "\"Nothing\"=hex(0):\r\n"
                            "\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Sample\\Sub]\r\n"
                            "\"x\"=\"y\"\r\n";

} // namespace

TEST_F(RegFileTest, ImportsEveryValueFormAndExportsItBack) {
    TFakeRegistry reg;
    // Parse returns the full change list, and Apply commits it in one batch.
    ASSERT_TRUE(reg.Apply(TRegFile::Parse(kSample)).Ok());
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Sample", "").value.AsString(), "default");
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Sample", "Path").value.AsString(),
              "C:\\Program Files\\");
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Sample", "Quote").value.AsString(), "say \"hi\"");
    // dword digits are hexadecimal: 0000002a is 42.
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Sample", "Count").value.AsDword(), 42u);
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Sample", "Bytes").value.data,
              (std::vector<std::uint8_t>{1, 2, 3, 255}));
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Sample", "Expand").value.AsString(), "%A%");
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Sample", "Multi").value.AsMultiString(),
              (std::vector<std::string>{"a", "b"}));
    // The eight hex(b) bytes are read little-endian, giving 1.
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Sample", "Big").value.AsQword(), 1u);
    // hex(0) with no bytes still creates the value, with kind None.
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Sample", "Nothing").value.kind, TRegKind::None);

    // Each format makes a full round trip through a file on disk, not just through a string.
    for (const TRegFileFormat format : {TRegFileFormat::Version5, TRegFileFormat::Regedit4}) {
        const auto text = TRegFile::ExportKey(reg, HKCU, "Software\\Sample", format);
        ASSERT_TRUE(text.Ok());
        const auto file = dir_ / "out.reg";
        TRegFile::SaveText(file, text.value, format);
        TFakeRegistry copy;
        // The comparison covers whole values (name, kind and bytes), in enumeration order.
        ASSERT_TRUE(copy.Apply(TRegFile::ParseFile(file)).Ok());
        const auto original = reg.EnumValues(HKCU, "Software\\Sample").value;
        EXPECT_EQ(copy.EnumValues(HKCU, "Software\\Sample").value, original);
        EXPECT_EQ(copy.ReadValue(HKCU, "Software\\Sample\\Sub", "x").value.AsString(), "y");
    }
}

TEST_F(RegFileTest, DeletionsRemoveKeysAndValues) {
    TFakeRegistry reg;
    // The status is unchecked because the first test already shows that kSample applies.
    reg.Apply(TRegFile::Parse(kSample));
    // "[-...]" deletes a key with its subtree, and "=-" deletes one value. Deleting a key that
    // never existed does not fail the batch.
    ASSERT_TRUE(reg.Apply(TRegFile::Parse("REGEDIT4\n[-HKEY_CURRENT_USER\\Software\\Sample\\Sub]\n"
                                          "[HKEY_CURRENT_USER\\Software\\Sample]\n\"Count\"=-\n"
                                          "[-HKEY_CURRENT_USER\\Software\\NeverThere]\n"))
                    .Ok());
    EXPECT_FALSE(reg.KeyExists(HKCU, "Software\\Sample\\Sub").value);
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Sample", "Count").status, TRegStatus::NotFound);
    // Values not named in a deletion stay.
    EXPECT_TRUE(reg.ReadValue(HKCU, "Software\\Sample", "Path").Ok());
}

TEST_F(RegFileTest, ABadLineNamesItsNumberAndNothingIsApplied) {
    struct Case {
        const char* text;
        int line;
    };
    // Line numbers start at 1 and include blank lines. The cases are an unknown header, an unknown
    // root, a value before any key header, a dword of nine digits (after "dword:1" shows that
    // fewer digits are fine), a non-hex digit, a continuation at the end of input reported at the
    // line where it began, an unclosed quote, a missing "=", and an unclosed bracket.
    const Case cases[] = {
        {"REGEDIT5\n", 1},
        {"REGEDIT4\n\n[HKEY_NOWHERE\\x]\n", 3},
        {"REGEDIT4\n\"v\"=\"outside\"\n", 2},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"ok\"=dword:1\n\"v\"=dword:123456789\n", 4},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"v\"=hex:01,zz\n", 3},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"v\"=hex:01,\\\n", 3},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"v\"=\"open\n", 3},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"v\" \"missing equals\"\n", 3},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\x\n", 2},
        // Latin-1 bytes in a version 5 file: refused, not stored as U+FFFD.
        {"Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\x]\n\"v\"=\"Gr\xfc\xdf"
         "e\"\n",
         4},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Caf\xe9]\n", 2},
    };
    for (const Case& c : cases) {
        try {
            // Parse throws instead of returning a partial list, so nothing from a bad file reaches
            // Apply.
            TRegFile::Parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ERegFileError& e) {
            EXPECT_EQ(e.Line(), c.line) << c.text << " -> " << e.what();
        }
    }
}

TEST_F(RegFileTest, ReadsUtf16FilesWithTheirMark) {
    const std::string text = "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\ü]\r\n";
    // FromString's data is the text as UTF-16 with a two-byte terminating zero; the zero is
    // dropped and the FF FE mark goes in front to form a UTF-16LE file.
    const TRegValue encoded = TRegValue::FromString("", text);
    std::string bytes = "\xFF\xFE";
    bytes.append(encoded.data.begin(), encoded.data.end() - 2);
    // DecodeBytes recognizes the mark and returns text that Parse reads. The single change is the
    // key header, with the root stripped from its path.
    const auto changes = TRegFile::Parse(TRegFile::DecodeBytes(bytes));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].path, "ü");
}

TEST_F(RegFileTest, QuotedTextsTakeLineBreakAndZeroEscapes) {
    struct Case {
        const char* quoted; // as in the file, between the quotes
        std::string text;
    };
    const Case cases[] = {
        {"a\\r\\nb", "a\r\nb"},
        {"l1\\nl2", "l1\nl2"},
        {"x\\\\ny", "x\\ny"}, // a literal backslash before an n
        {"say \\\"hi\\\"", "say \"hi\""},
        {"z\\0", std::string("z\0", 2)},
    };
    for (const Case& c : cases) {
        // The same quoted text serves as both the value name and the data, so escapes are checked
        // on both sides.
        const std::string file = std::string("REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"") + c.quoted +
                                 "\"=\"" + c.quoted + "\"\n";
        const auto changes = TRegFile::Parse(file);
        // Two changes: the key header, then the value.
        ASSERT_EQ(changes.size(), 2u) << c.quoted;
        EXPECT_EQ(changes[1].value.name, c.text) << c.quoted;
        const TRegValue expected = TRegValue::FromString(c.text, c.text);
        EXPECT_EQ(changes[1].value, expected) << c.quoted;

        // Written and read back: the name escaped, the data as hex(1) where quotes cannot
        // carry it.
        TFakeRegistry reg;
        ASSERT_TRUE(reg.Apply(changes).Ok());
        for (const TRegFileFormat format : {TRegFileFormat::Version5, TRegFileFormat::Regedit4}) {
            const auto text = TRegFile::ExportKey(reg, HKCU, "x", format);
            ASSERT_TRUE(text.Ok());
            TFakeRegistry copy;
            ASSERT_TRUE(copy.Apply(TRegFile::Parse(text.value)).Ok()) << text.value;
            EXPECT_EQ(copy.EnumValues(HKCU, "x").value, reg.EnumValues(HKCU, "x").value)
                << text.value;
        }
    }
}

TEST_F(RegFileTest, Regedit4IsWindows1252AndRefusesWhatTheCodePageCannotHold) {
    // A file another program wrote in the code page.
    const std::string ansi = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Caf\xe9]\r\n"
                             "\"Gr\xfc\xdf\"=\"\x80 5, \x93quoted\x94\"\r\n"
                             "\"Path\"=hex(2):25,41,25,fc,00\r\n";
    const auto file = dir_ / "ansi.reg";
    // Written in binary so the file holds these exact bytes with no line-ending translation.
    std::ofstream(file, std::ios::binary) << ansi;
    TFakeRegistry reg;
    ASSERT_TRUE(reg.Apply(TRegFile::ParseFile(file)).Ok());
    // Code-page bytes are stored as their Unicode characters, in both names and data.
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Caf\u00e9", "Gr\u00fc\u00df").value.AsString(),
              "\u20ac 5, \u201cquoted\u201d");
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Caf\u00e9", "Path").value.AsString(), "%A%\u00fc");

    // Hex data of every string kind is code page text there, its zero added where it lacks one.
    const auto hex = TRegFile::Parse("REGEDIT4\n[HKEY_CURRENT_USER\\x]\n\"v\"=hex(1):80,fc,00\n"
                                     "\"w\"=hex(1):41,42\n\"m\"=hex(7):61,00,fc,00,00\n");
    // Four changes: the key header plus three values.
    ASSERT_EQ(hex.size(), 4u);
    EXPECT_EQ(hex[1].value, TRegValue::FromString("v", "\u20ac\u00fc"));
    // "w" had no terminating zero; the parsed value equals one built normally, so the zero was
    // added.
    EXPECT_EQ(hex[2].value, TRegValue::FromString("w", "AB"));
    EXPECT_EQ(hex[3].value, TRegValue::FromMultiString("m", {"a", "\u00fc"}));

    // Exported in the code page, byte for byte; a string with line breaks goes as hex(1):
    // with its code page bytes.
    ASSERT_TRUE(reg.WriteValue(HKCU, "Software\\Caf\u00e9",
                               TRegValue::FromString("Lines", "\u00fc\r\n\u20ac"))
                    .Ok());
    const auto text =
        TRegFile::ExportKey(reg, HKCU, "Software\\Caf\u00e9", TRegFileFormat::Regedit4);
    ASSERT_TRUE(text.Ok());
    const auto out = dir_ / "out.reg";
    TRegFile::SaveText(out, text.value, TRegFileFormat::Regedit4);
    std::ifstream in(out, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    in.close(); // Windows replaces no open file
    // The export begins with exactly the bytes of the file read above: same header, key, value
    // order and forms.
    EXPECT_EQ(bytes.rfind(ansi, 0), 0u) << bytes;
    // The hex(1) data holds code-page bytes with a single zero terminator, not UTF-16.
    EXPECT_NE(bytes.find("\"Lines\"=hex(1):fc,0d,0a,80,00\r\n"), std::string::npos) << bytes;
    TFakeRegistry copy;
    ASSERT_TRUE(copy.Apply(TRegFile::ParseFile(out)).Ok());
    EXPECT_EQ(copy.EnumValues(HKCU, "Software\\Caf\u00e9").value,
              reg.EnumValues(HKCU, "Software\\Caf\u00e9").value);

    // Every byte of the code page reads and writes back as itself.
    std::string all = "REGEDIT4\r\n;";
    // Every byte from 1 to 255 goes on one comment line; CR and LF become spaces so the line is
    // not split, and zero is left out.
    for (int b = 1; b < 256; ++b) {
        all.push_back(static_cast<char>(b == '\n' || b == '\r' ? ' ' : b));
    }
    // Decoding and then saving as REGEDIT4 must give back the identical bytes.
    TRegFile::SaveText(out, TRegFile::DecodeBytes(all), TRegFileFormat::Regedit4);
    std::ifstream again(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), all);

    // A name or a string of any kind the code page cannot hold fails the export, saying
    // which; version 5 takes them.
    struct Refused {
        TRegValue value;
        std::string what;
    };
    // Each case must fail with a message that starts by naming the value or key and mentions
    // REGEDIT4, while the same registry exports fine as version 5. The last case is String data
    // lacking its terminating zero.
    for (const Refused& r : std::vector<Refused>{
             {TRegValue::FromString("\u2603", "x"), "The name of a value of HKEY_CURRENT_USER\\k"},
             {TRegValue::FromString("s", "\u2603 \u00fc"),
              "The value \"s\" of HKEY_CURRENT_USER\\k"},
             {TRegValue::FromString("", "a\xFF"), "The default value of HKEY_CURRENT_USER\\k"},
             {TRegValue::FromString("e", "\u2603", TRegKind::ExpandString), "The value \"e\""},
             {TRegValue::FromMultiString("m", {"a", "\u2603"}), "The value \"m\""},
             {TRegValue{"z", TRegKind::String, {0x41, 0x00}}, "The value \"z\""}, // no zero
         }) {
        TFakeRegistry one;
        ASSERT_TRUE(one.WriteValue(HKCU, "k", r.value).Ok());
        const auto refused = TRegFile::ExportKey(one, HKCU, "k", TRegFileFormat::Regedit4);
        EXPECT_EQ(refused.status, TRegStatus::Failed) << r.what;
        EXPECT_EQ(refused.message.rfind(r.what, 0), 0u) << refused.message;
        EXPECT_NE(refused.message.find("REGEDIT4"), std::string::npos);
        EXPECT_TRUE(TRegFile::ExportKey(one, HKCU, "k", TRegFileFormat::Version5).Ok());
    }
}

TEST_F(RegFileTest, TextThatIsNotUtf8GoesAsItsUnitsAndANameOfSuchBytesIsRefused) {
    TFakeRegistry reg;
    const std::string path = "/tmp/a\xFF"
                             "bcdef";
    ASSERT_TRUE(reg.WriteValue(HKCU, "k", TRegValue::FromString("folder", path)).Ok());
    const auto text = TRegFile::ExportKey(reg, HKCU, "k", TRegFileFormat::Version5);
    ASSERT_TRUE(text.Ok());
    // The string holds a byte that is not UTF-8, so it is exported as hex(1) UTF-16 units; the
    // stray byte becomes a unit of its own, which reading back turns into the same byte.
    EXPECT_NE(text.value.find("\"folder\"=hex(1):2f,00,74,00,6d,00,70,00,2f,00,61,00,ff,dc,62,00,"),
              std::string::npos)
        << text.value;
    const auto file = dir_ / "odd.reg";
    TRegFile::SaveText(file, text.value, TRegFileFormat::Version5);
    TFakeRegistry copy;
    ASSERT_TRUE(copy.Apply(TRegFile::ParseFile(file)).Ok());
    // Saved, parsed and applied, the data is again exactly the original bytes.
    EXPECT_EQ(copy.ReadValue(HKCU, "k", "folder").value.AsString(), path);

    // A name has no hex form: the export fails instead of writing a file no reader takes.
    for (const TRegFileFormat format : {TRegFileFormat::Version5, TRegFileFormat::Regedit4}) {
        TFakeRegistry named;
        ASSERT_TRUE(named.WriteValue(HKCU, "k", TRegValue::FromString("a\xFF", "x")).Ok());
        // The subkey name also holds such a byte, but the value name is checked first and causes
        // the first failure.
        ASSERT_TRUE(named.CreateKey(HKCU, "k\\sub\xFF").Ok());
        const auto refused = TRegFile::ExportKey(named, HKCU, "k", format);
        EXPECT_EQ(refused.status, TRegStatus::Failed);
        EXPECT_EQ(refused.message.rfind("The name of a value of HKEY_CURRENT_USER\\k holds", 0), 0u)
            << refused.message;
        // With that value removed, the subkey name becomes the next failure.
        ASSERT_TRUE(named.DeleteValue(HKCU, "k", "a\xFF").Ok());
        const auto key = TRegFile::ExportKey(named, HKCU, "k", format);
        EXPECT_EQ(key.status, TRegStatus::Failed);
        EXPECT_EQ(key.message.rfind("The key name HKEY_CURRENT_USER\\k\\sub\xFF holds", 0), 0u)
            << key.message;
    }
}

TEST_F(RegFileTest, AUtf16FileWithALoneSurrogateNamesItsLine) {
    std::string bytes = "\xFF\xFE";
    // Each ASCII character followed by a zero byte is UTF-16LE without needing a converter.
    for (const char c : std::string("REGEDIT4\r\n[HKEY_CURRENT_USER\\x]\r\n\"v\"=\"")) {
        bytes += c;
        bytes += '\0';
    }
    bytes += std::string("\x00\xD8\"\x00", 4); // a high surrogate without its low half
    try {
        TRegFile::DecodeBytes(bytes);
        ADD_FAILURE() << "accepted";
    } catch (const ERegFileError& e) {
        // The line is counted in the decoded text: the surrogate sits on the third line, and
        // DecodeBytes throws before any parsing happens.
        EXPECT_EQ(e.Line(), 3);
    }
}
