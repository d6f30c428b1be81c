/*
 * Encodes packed RGB pixels to JPEG in memory with libjpeg and writes the bytes to a file.
 * WriteRgb checks the buffer size, Encode compresses into a buffer that libjpeg allocates, and
 * WriteRgb takes ownership of that buffer before it decides whether to throw. Encoder errors come
 * back to WriteRgb as a false result through setjmp and longjmp, in place of libjpeg's default
 * error exit.
 */
#include "icons/jpeg_writer.h"
#include "platform/file_paths.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace driftscope {
namespace {

// manager must stay the first member: OnJpegError receives a pointer to it and casts that pointer
// back to the whole struct to reach jump.
struct TJpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<TJpegError*>(info->err)->jump, 1);
}

// Only plain C state lives in this function, so the jump on an encoder error skips no
// destructor.
bool Encode(const std::uint8_t* rgb, int width, int height, int quality, unsigned char** out,
            unsigned long* size) {
    jpeg_compress_struct info{};
    TJpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &OnJpegError;
    // setjmp returns nonzero only when OnJpegError jumps back here after a libjpeg error, so the
    // compressor is destroyed and the failure is reported as false.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Each row starts at next_scanline * width * 3 bytes; for a 16-pixel-wide picture, row 2
    // starts at byte 96.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(info.next_scanline) *
                                                      static_cast<std::size_t>(width) * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

void TJpegWriter::WriteRgb(const std::string& file, const std::vector<std::uint8_t>& rgb, int width,
                           int height, int quality) {
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        throw std::runtime_error("Invalid picture for " + file);
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool encoded = Encode(rgb.data(), width, height, quality, &buffer, &size);
    // The buffer is owned before the failure check so that memory the destination already
    // allocated is freed on both paths; a null buffer is also accepted.
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(buffer, &std::free);
    if (!encoded) {
        throw std::runtime_error("Unable to encode the picture for " + file);
    }
    std::ofstream out(TFilePaths::ToPath(file), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(buffer), static_cast<std::streamsize>(size));
    out.close();
    // Testing the stream after close catches a failure to open, write or flush the file.
    if (!out) {
        throw std::runtime_error("Unable to write " + file);
    }
}

} // namespace driftscope
