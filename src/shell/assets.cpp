#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace shell {

const Asset* find_asset(const AssetTable& assets, std::string_view path) {
    if (path.empty() || path == "/") path = "/index.html";
    auto it = std::find_if(assets.begin(), assets.end(), [&](const Asset& a) { return a.path == path; });
    return it == assets.end() ? nullptr : &*it;
}

Result<std::string> decompress(const Asset& asset) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!decoder) return Error{ErrorKind::asset, "out of memory"};

    std::string out;
    std::size_t available_in = asset.brotli.size();
    const std::uint8_t* next_in = asset.brotli.data();
    std::array<std::uint8_t, 16384> buffer;
    while (true) {
        std::size_t available_out = buffer.size();
        std::uint8_t* next_out = buffer.data();
        auto state =
            BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
        if (state == BROTLI_DECODER_RESULT_SUCCESS) return out;
        if (state == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        return Error{ErrorKind::asset, std::string(asset.path) + ": corrupt compressed data"};
    }
}

std::string_view media_type(std::string_view path) {
    struct Entry {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Entry types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
    };
    for (const auto& entry : types) {
        if (path.ends_with(entry.extension)) return entry.type;
    }
    return "application/octet-stream";
}

} // namespace shell
