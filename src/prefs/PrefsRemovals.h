#pragma once
// The City Manager's Delete and the Image Manager's removal report each
// removal here, so that the next save can tell a city or image the user
// removed from one that a save would otherwise drop by mistake.

namespace PrefsRemovals {
void NoteCityRemoved();
void NoteImageRemoved();
int CitiesRemoved();
int ImagesRemoved();
// Both counts back to 0 (a new load, tests).
void Reset();
} // namespace PrefsRemovals
