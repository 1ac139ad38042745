#pragma once

#include "main/update_offer.hpp"

#include "shell/app.hpp"

namespace orvela {

/// Offers `offer` in a native dialog and returns at once; accepting opens
/// its link in the default browser. UI thread only.
void show_update_prompt(const shell::AppHandle& app, UpdateOffer offer);

} // namespace orvela
