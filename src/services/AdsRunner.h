#pragma once
namespace demolab {
// Scenario actions consent, ads and watch_ad, settings, and the report's ads and analytics.
void RegisterAdsRunnerHooks();
}  // namespace demolab
