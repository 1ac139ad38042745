#include "shell/asset_decoding.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>

namespace shell {

Result<std::string> decompress(const Asset& asset) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!decoder) return Error{ErrorKind::asset, "out of memory"};

    std::string out;
    std::size_t available_in = asset.bytes.size();
    const std::uint8_t* next_in = asset.bytes.data();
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

} // namespace shell
