// driftscope-version-file: writes the version file the update check downloads, so that a
// server can publish a new version. Not part of the program.
#include "platform/file_paths.h"
#include "update/version_code.h"

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

using namespace driftscope;

int main(int argc, char** argv) {
    // Too few arguments print the usage to standard error and exit with 2; --help or -h print it
    // to standard output and exit with 0.
    if (argc < 2 || argc > 3 || std::strcmp(argv[1], "--help") == 0 ||
        std::strcmp(argv[1], "-h") == 0) {
        std::fputs("Usage: driftscope-version-file VERSION [FILE]\n\n"
                   "Encodes VERSION (three numbers, as 1.0.4) the way the update check reads\n"
                   "it and writes it to FILE (standard output without one). Publish the file\n"
                   "as onlinestorage/versionInformation.dat on the update server.\n",
                   argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string version = argv[1];
    // The whole argument must match, so "1.0" or "1.0.4-beta" are refused with exit code 2.
    if (!std::regex_match(version, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) {
        std::fprintf(stderr,
                     "driftscope-version-file: \"%s\" is not three numbers such as "
                     "1.0.4\n",
                     version.c_str());
        return 2;
    }
    // The CR LF is written byte for byte, since the file is opened in binary mode.
    const std::string encoded = TVersionCode::EncodeText(version) + "\r\n";
    TFilePtr file;
    if (argc == 3) {
        file = OpenCFile(TFilePaths::ToPath(argv[2]), "wb");
        if (!file) {
            std::perror(argv[2]);
            return 1;
        }
    }
    std::FILE* out = file ? file.get() : stdout;
    const bool written = std::fwrite(encoded.data(), 1, encoded.size(), out) == encoded.size();
    // release hands the handle to fclose, so the TFilePtr does not close it again; for standard
    // output only the flush is checked.
    const bool closed = file ? std::fclose(file.release()) == 0 : std::fflush(out) == 0;
    if (!written || !closed) {
        std::fputs("driftscope-version-file: the file could not be written\n", stderr);
        return 1;
    }
    return 0;
}
