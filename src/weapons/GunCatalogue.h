#pragma once
// The weapon catalogue from content/guns/guns.json: every gun with its kind, template, blast
// effect, six-value parameter tables, prices and icon. Templates are built inert under `holder`.
#include <string>
#include <vector>

#include "common/Gun.h"
#include "platform/core/Result.h"

namespace demolab {

class Transform;

// Parses the catalogue text. Never throws: a broken entry is reported with Log::Error (file, line,
// column and field) and skipped; a file that cannot be read or is no catalogue fails with where and
// why (the caller goes on without weapons).
Result<std::vector<GunPtr>> ParseGunCatalogue(const std::string& text, const std::string& file,
                                              Transform* holder);
Result<std::vector<GunPtr>> LoadGunCatalogue(const std::string& contentDir, Transform* holder);

}  // namespace demolab
