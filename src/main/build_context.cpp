#include "main/build_context.hpp"

#include "main/generated/assets.hpp"
#include "main/generated/pages.hpp"
#include "main/generated/permission_set.hpp"
#include "main/generated/records.hpp"
#include "main/generated/window_icon.hpp"

namespace orvela {

shell::Result<shell::Context> build_context() {
    auto version = shell::parse_semver(records::version);
    if (!version) return version.error();

    shell::Context context;
    context.settings = shell::ApplicationSettings{
        .product_name = std::string(records::product_name),
        .version = std::string(records::version),
        .identifier = std::string(records::identifier),
        .content_security_policy = records::content_security_policy
                                       ? std::optional<std::string>(*records::content_security_policy)
                                       : std::nullopt,
    };
    context.package = shell::PackageIdentity{
        .name = std::string(records::product_name),
        .version = std::move(version).value(),
        .authors = records::authors,
        .description = records::description,
        .package_name = records::package_name,
    };
    context.permissions = shell::make_permission_set(records::permissions);
    context.assets = records::asset_table();
    context.default_window_icon = shell::Image{
        .width = icons::window_icon_width,
        .height = icons::window_icon_height,
        .rgba = icons::window_icon_rgba,
    };
    context.bridge = shell::BridgeNames{
        .app_scheme = "orvela",
        .ipc_scheme = "orvela-ipc",
        .page_global = "__ORVELA_BRIDGE__",
    };
    // Like every other text of the program, the captions are Chinese.
    context.dialog_captions = shell::DialogCaptions{.ok = "确定", .cancel = "取消", .yes = "是", .no = "否"};
    context.download_texts = shell::DownloadTexts{
        .finished = "下载完成",
        .failed = "下载失败",
        .blocked = "已阻止下载",
        .show_in_folder = "在文件夹中显示",
    };
    context.find_bar_texts = shell::FindBarTexts{
        .entry = "查找",
        .previous = "上一个",
        .next = "下一个",
        .close = "关闭查找栏",
        .no_matches = "无匹配",
    };
    context.back_home = "返回";
    context.load_error_page = std::string(pages::load_error);
    return context;
}

} // namespace orvela
