// What the capability's permissions add up to, once every name is looked up
// in the catalog and every default set is expanded.
#pragma once

#include "permission_catalog.hpp"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tools::permissions {

struct Resolution {
    std::set<std::string> allowed; ///< wire names, "plugin:<facility>|<command>"
    std::set<std::string> denied;
    std::map<std::string, UrlScope> facility_scopes; ///< by facility key
};

/// Throws Failure for a name the catalog does not know and for default sets
/// that include each other.
Resolution resolve(const Catalog& catalog, const Capability& capability);

/// The wire name of every command in the catalog, granted or not, in
/// catalog order.
std::vector<std::string> catalog_commands(const Catalog& catalog);

} // namespace tools::permissions
