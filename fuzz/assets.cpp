// The asset table: a path from a page's request, and compressed bytes.
#include "shell/asset_decoding.hpp"
#include "shell/assets.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string path = input.ConsumeRandomLengthString(256);
    std::vector<std::uint8_t> compressed = input.ConsumeRemainingBytes<std::uint8_t>();
    shell::AssetTable assets{
        {"/index.html", compressed},
        {"/app.js", compressed},
    };
    const shell::Asset* asset = shell::find_asset(assets, path);
    if (asset && asset->path != path && !(path.empty() || path == "/")) std::abort();
    (void)shell::media_type(path);
    if (asset) (void)shell::decompress(*asset);
    return 0;
}
