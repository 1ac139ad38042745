#include "main/update_prompt.hpp"

#include "main/texts.hpp"

#include "shell/plugins/dialog.hpp"
#include "shell/plugins/opener.hpp"

namespace orvela {

void show_update_prompt(const shell::AppHandle& app, UpdateOffer offer) {
    shell::plugins::MessageDialog dialog{
        .title = std::string(texts::update_dialog_title),
        .message = update_prompt_message(offer),
        .kind = shell::plugins::MessageKind::info,
        .accept_label = "立即下载",
        .decline_label = "稍后",
        .unasked = true,
    };
    auto on_answer = [app, url = std::move(offer.download_url)](bool accepted) {
        // A link that nothing can open is ignored, like a declined offer.
        if (accepted) (void)app.plugin<shell::plugins::Opener>()->open_url(app, url);
    };
    app.plugin<shell::plugins::Dialog>()->show_message(app, dialog, std::move(on_answer));
}

} // namespace orvela
