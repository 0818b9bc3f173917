#pragma once
// The preview canvas as a Qt image, for the main window's Image2.

#include <QImage>

#include "preview/art_decoder.h"

namespace morvane {

// A 121 x 225 RGB image holding the canvas pixel for pixel.
QImage ToImage(const ArtCanvas& canvas);

} // namespace morvane
