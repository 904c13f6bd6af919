#pragma once
// A page with every generated picture and its name, for looking at the art
// in one go. Large pictures are shown at half size, small ones enlarged.
#include <string>
#include <vector>

#include "tools/gameassets/Output.h"

namespace gameassets {

void writeContactSheet(const std::string& path, const std::vector<Output::Picture>& pictures);

}  // namespace gameassets
