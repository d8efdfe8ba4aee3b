// Whole-picture copies of the Wind kinds, on the engine's threads.
#pragma once

class TBitmap;

namespace windrows {

// Both 32-bit pictures of one size.
bool SameSize(const TBitmap& a, const TBitmap& b);

// The whole of `from` drawn onto `to` at (0, 0), as the canvas draws it: a picture of the same
// size is copied in bands of rows on the pool's threads, any other goes through the canvas.
void CopyPicture(TBitmap& from, TBitmap& to);

}  // namespace windrows
