/*
 * Keeps two running counts, shared by the whole program, that grow by one per call until Reset.
 */
#include "prefs/PrefsRemovals.h"

namespace {
int s_cities = 0;
int s_images = 0;
} // namespace

namespace PrefsRemovals {
void NoteCityRemoved() { ++s_cities; }
void NoteImageRemoved() { ++s_images; }
int CitiesRemoved() { return s_cities; }
int ImagesRemoved() { return s_images; }
void Reset() {
  s_cities = 0;
  s_images = 0;
}
} // namespace PrefsRemovals
