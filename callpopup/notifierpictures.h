#pragma once

#include "uikit/imagelist.h"

namespace qn {

// The 32 x 32 pictures that line templates name as "idx:" 0 to 2: a call, a mail and a note.
TImageList NotifierPictures();

} // namespace qn
