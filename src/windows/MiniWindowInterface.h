#pragma once
// The mini windows (wFloat, wSummary) as the rest of the program reaches
// them: GlobalStuff::FloatPTR and NonFloatPTR refer to windows that implement
// this, and GlobalStuff::UpdateFloat redraws them through it.

#include <memory>

class cCity;

class MiniWindowInterface {
public:
  virtual ~MiniWindowInterface() = default;
  // Shows `city` and keeps it; with none, forgets the city and changes
  // nothing shown.
  virtual void UpdateCity(std::shared_ptr<cCity> city) = 0;
  // Shows the kept city again with its present data.
  virtual void UpdateCity() = 0;
  // Closes the window; its reference empties itself.
  virtual void Close() = 0;
};
