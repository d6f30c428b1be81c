#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

// Writes a zip package to a file part by part, each part deflated as its bytes come, so a
// large part is never held whole. Every failure throws; a package that threw is incomplete
// and is to be removed by the caller.
class TZipWriter {
public:
    explicit TZipWriter(const std::filesystem::path& file);
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;
    ~TZipWriter();

    void BeginPart(std::string name);
    void Write(std::string_view bytes);
    void EndPart();
    void AddPart(std::string name, std::string_view bytes);
    // Writes the central directory and closes the file.
    void Close();

private:
    struct TEntry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t packed = 0;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;
    };
    struct TStream;
    void Deflate(int flush);
    void Put(const char* data, std::size_t size);

    std::filesystem::path file_;
    std::ofstream out_;
    std::uint64_t written_ = 0;
    std::vector<TEntry> entries_;
    std::unique_ptr<TStream> stream_; // the part being written
    std::vector<char> buffer_;
};

} // namespace driftscope
