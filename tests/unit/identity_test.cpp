#include "context.hpp"
#include "texts.hpp"

#include "main/generated/records.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace orvela;

TEST(Identity, LiteralsAgreeWithRecords) {
    EXPECT_EQ(texts::window_title, records::product_name);
    EXPECT_EQ(texts::startup_failure, std::string(records::product_name) + " 启动失败");
    EXPECT_EQ(texts::update_dialog_title, std::string(records::product_name) + " 升级提醒");
    EXPECT_EQ(texts::current_version, records::version);
}

TEST(Identity, ContextCarriesRecordsAndIcon) {
    auto context = build_context();
    ASSERT_TRUE(context.ok()) << to_string(context.error());
    const shell::Context& c = context.value();

    EXPECT_EQ(c.settings.product_name, "TarvikOrvela2.0");
    EXPECT_EQ(c.settings.version, "2.0.0");
    EXPECT_EQ(c.settings.identifier, "com.tarvik.orvela2");
    EXPECT_FALSE(c.settings.content_security_policy.has_value());

    EXPECT_EQ(c.package.name, "TarvikOrvela2.0");
    EXPECT_EQ(c.package.version, (shell::SemVer{2, 0, 0, "", ""}));
    EXPECT_EQ(c.package.description, "TarvikOrvela2.0 生成式引擎优化客户端");
    EXPECT_EQ(c.package.package_name, "tarvik-orvela2");
    EXPECT_FALSE(c.package.authors.empty());

    const shell::Image& icon = c.default_window_icon;
    ASSERT_EQ(icon.width, 16u);
    ASSERT_EQ(icon.height, 16u);
    ASSERT_EQ(icon.rgba.size(), 1024u);
    auto alpha = [&](unsigned x, unsigned y) { return icon.rgba[(y * 16 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(15, 0), 0);
    EXPECT_EQ(alpha(0, 15), 0);
    EXPECT_EQ(alpha(15, 15), 0);
    EXPECT_EQ(alpha(8, 8), 255) << "the middle of the icon is opaque";
}
