#pragma once
// Shared by the rules tests: networks compared through their canonical text, which also makes
// failure output readable.

#include <string>
#include <vector>

#include "rules/IPNet.h"

namespace vesk::rules {

inline std::vector<std::string> netTexts(const std::vector<IPNet>& nets) {
  std::vector<std::string> out;
  for (const IPNet& n : nets) {
    out.push_back(n.toString());
  }
  return out;
}

}  // namespace vesk::rules
