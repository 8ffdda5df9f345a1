#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

#include "shell/app/runtime.hpp"

namespace morvik::shell {

// Gives a persistent web context WebKit's SQLite cookie storage in `folder`:
// links in the database's place moved aside, a text cookie file of an
// earlier Morvik taken in before the dashboard loads, and every change
// settled soon after by a marker the network process writes.
void keep_cookies(WebKitWebContext* context, WebKitWebsiteDataManager* data,
                  const std::filesystem::path& folder);

// At a clean end, before the process exits: has each network process settle
// its cookie database (a deletion is final only then), waiting a moment at
// most.
void settle_cookies(Runtime& runtime);

}  // namespace morvik::shell
