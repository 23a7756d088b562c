#include "compress.h"

#include <bzlib.h>
#include <lzma.h>
#include <stdexcept>
#include <zlib.h>

namespace {

std::string gzip(const std::string &text)
{
    z_stream z{};
    // 16 + the largest window: a gzip wrapper around the deflate data.
    if (deflateInit2(&z, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string xz(const std::string &text)
{
    std::string out(lzma_stream_buffer_bound(text.size()), '\0');
    size_t used = 0;
    if (lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t *>(text.data()),
                                text.size(), reinterpret_cast<uint8_t *>(out.data()), &used, out.size()) != LZMA_OK)
        throw std::runtime_error("lzma_easy_buffer_encode");
    out.resize(used);
    return out;
}

std::string bzip2(const std::string &text)
{
    // The documented bound: 1 % more than the input, plus 600 bytes.
    unsigned length = static_cast<unsigned>(text.size() + text.size() / 100 + 600);
    std::string out(length, '\0');
    if (BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char *>(text.data()),
                                 static_cast<unsigned>(text.size()), 1, 0, 0) != BZ_OK)
        throw std::runtime_error("BZ2_bzBuffToBuffCompress");
    out.resize(length);
    return out;
}

} // namespace

std::string pack(const std::string &text, packing kind)
{
    switch (kind) {
    case packing::none:
        return text;
    case packing::gzip:
        return gzip(text);
    case packing::xz:
        return xz(text);
    case packing::bzip2:
        return bzip2(text);
    }
    return text;
}

const char *packing_name(packing kind)
{
    switch (kind) {
    case packing::none:
        return "plain";
    case packing::gzip:
        return "gzip";
    case packing::xz:
        return "xz";
    case packing::bzip2:
        return "bzip2";
    }
    return "plain";
}

const char *packing_suffix(packing kind)
{
    switch (kind) {
    case packing::none:
        return "";
    case packing::gzip:
        return ".gz";
    case packing::xz:
        return ".xz";
    case packing::bzip2:
        return ".bz2";
    }
    return "";
}
