#pragma once
// The picture of a block shape in the builder's picker: its faces as seen from above and to one
// side, shaded by the light, written as a polygon sprite for the interface ("poly:" then one
// "shade,x0,y0,x1,y1,..." per face joined by ';', in unit coordinates with y up).
#include <string>

#include "platform/core/Mesh.h"

namespace demolab {

// `solid` is flat-shaded with each face's vertices together in winding order, in unit-cell
// coordinates (as the fracturing kit makes it). The unit cube fills the picture, so a slab looks
// half as tall as a cube.
std::string ShapePictureSprite(const Mesh& solid);

}  // namespace demolab
