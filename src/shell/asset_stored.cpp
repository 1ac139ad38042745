#include "shell/asset_decoding.hpp"

namespace shell {

// The build stored the files uncompressed: there is no decoder to link.
Result<std::string> decompress(const Asset& asset) {
    return std::string(reinterpret_cast<const char*>(asset.bytes.data()), asset.bytes.size());
}

} // namespace shell
