#pragma once
// The icons of the offer panel and the ANOTHER SHOT button are drawn by shapes grouped under the
// icon's image, one group per sprite name: showing a sprite shows the group of that name.
#include <string>

namespace demolab {

class Image;

// Names the image's sprite and shows its child group of that name (the others hide); an empty
// sprite leaves the icon out rather than drawing a blank square.
void ShowRewardIcon(Image* icon, const std::string& sprite);

}  // namespace demolab
